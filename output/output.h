#pragma once
// COutput: one output definition of "<base>.out" (one "#OUTPUT" block): which
// values are written (node, element, medium, fluid, PCON and particle
// values), where (a point, polyline, surface, volume or the whole domain), for
// which process, when (listed times or a step interval) and in which format
// ($DAT_TYPE). output_registry owns the definitions in file order; a
// definition's position there is its number.
//
// Verbs, in the order of a run:
//   OUTRead       reads "<base>.out" into output_registry (output/output.cpp);
//   COutput::init binds each output to its process and mesh once the
//                 processes exist; OUTCheck drops node values that no process
//                 holds (output/output_binding.cpp);
//   OUTData       writes every due output after the initial state and after
//                 every accepted step (output/output_dispatch.cpp), through the
//                 writers of the Tecplot domain files, legacy VTK, VTK XML and
//                 PVD, polyline profiles and time series, point curves,
//                 surface output, water balances and polyline element fluxes
//                 (one source file each in output/);
//   OUTDelete     deletes the definitions at shutdown.
//
// Result files name themselves after the file base name (the model base path,
// with a version tag after a "#VERSION" line); model words put into a file
// name (geometry names, $MSH_TYPE) cannot leave its directory (path
// separators and ".." become "_").

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/input_context.h"
#include "base/process_info.h"
#include "geo/geo_info.h"

class CFEMesh;
class CQVProcess;
class CVTK;

namespace GEOLIB
{
class GEOObjects;
class Polyline;
}  // namespace GEOLIB

class COutput : public GeoInfo, public ProcessInfo, public DistributionInfo
{
public:
    // Geometry DOMAIN without object, process type 0, distribution type 0.
    explicit COutput(std::size_t output_number);
    ~COutput() override;
    COutput(const COutput&) = delete;
    COutput& operator=(const COutput&) = delete;

    // Reads the keywords of one block from the line after "#OUTPUT" on and
    // returns the position where the file-level reading goes on (at or before
    // the line that ended the block). `file_name` names the file in messages.
    std::streampos Read(std::istream& in, const GEOLIB::GEOObjects& geo_obj,
                        const std::string& unique_geo_name, const std::string& file_name);
    const std::string& getGeoName() const { return geo_name; }

    // Binding to processes and meshes (output/output_binding.cpp).
    // Binds process and mesh; an output without process type whose $MSH_TYPE
    // names no process ends the run (exit code 1).
    void init();
    // Fills node_output_names: the XZ-plane names for exactly "PVD" on a mesh
    // of coordinate-system code 22, else the node value names unchanged.
    void RenameVariablesForXZPlane(const CFEMesh* of_mesh);
    // A node value that no process holds ends the run, naming the output's
    // block and the node values the processes hold.
    void checkConsistency();
    CQVProcess* GetPCSByNodeValue(const std::string& name) const;
    CQVProcess* GetPCS() const;
    CQVProcess* GetPCSByELEValue(const std::string& name) const;
    // One slot per node value name (new time level); entries it does not set
    // keep the caller's value. `slots` must hold one entry per name.
    void GetNodeIndexVector(std::vector<int>& slots) const;
    // One slot per element value name (from the first slot), -2 for a name
    // without a process. `slots` must hold one entry per name.
    void GetELEValuesIndexVector(std::vector<int>& slots) const;

    // Scheduling helpers (output/output_dispatch.cpp).
    void CreateVTKInstance();
    // Appends the geometry name, "_" + process type keyword, "_" + $MSH_TYPE
    // (each when asked and present) and ".tec".
    void BuildTECFileName(std::string& name, bool with_geo_name, bool with_pcs_type,
                          bool with_msh_type) const;

    // Tecplot domain files (output/tecplot_domain.cpp).
    void NODWriteDOMDataTEC();
    void PCONWriteDOMDataTEC();
    void ELEWriteDOMDataTEC();
    void WriteTECHeader(std::ostream& os, int element_type, const std::string& element_word);
    void WriteTECNodeData(std::ostream& os);
    void WriteTECNodePCONData(std::ostream& os);
    void WriteTECElementData(std::ostream& os, int element_type);
    // The VARIABLES and ZONE lines of the element file; the ZONE line alone.
    void WriteELEVelocityTECHeader(std::ostream& os);
    void WriteELEVelocityTECZone(std::ostream& os);
    void WriteELEVelocity(std::ostream& os);

    // VTK XML and PVD (output/vtk.cpp): writes the .vtu of a due PVD output
    // and rewrites its .pvd (the collection restarts at step 0).
    void WritePVDOutputStep(int step);

    // Polyline profiles and time series (output/polyline_output.cpp).
    // Returns the summed magnitude of the inner fluxes written.
    double NODWritePLYDataTEC(int number);
    // Ends the run for a profile of this output that cannot be written.
    [[noreturn]] void FailProfile(const std::string& reason) const;
    void TIMValue_TEC(double value);
    void TIMValues_TEC(const double* values, const std::string* names, int count);

    // Point curves (output/point_output.cpp).
    void NODWritePNTDataTEC(double time, int step);
    void NODWritePointsCombined(double time);

    // Surface output (output/surface_output.cpp).
    void NODWriteSFCAverageDataTEC(double time, int step);
    void NODWriteSFCDataTEC(int number);

    // Water balances (output/water_balance.cpp).
    int NODWriteWaterBalance(double time);
    void NODWriteWaterBalancePNT(double time);
    void NODWriteWaterBalancePLY(double time);
    void NODWriteWaterBalanceSFC(double time);
    // Each surface node's integrated |normal flux| into `values` (one per
    // node, added to what they hold).
    void FaceIntegration(CFEMesh* of_mesh, const std::vector<long>& nodes,
                         std::vector<double>& values);

    // Polyline element fluxes (output/element_fluxes.cpp).
    void CalcELEFluxes();
    void ELEWritePLY_TEC();
    // The VARIABLES line (only when `with_variables`) and the ZONE line.
    void ELEWritePLY_TECHeader(std::ostream& os, bool with_variables = true);
    void ELEWritePLY_TECData(std::ostream& os);

    // Fields, in the order of the definition record.
    std::vector<std::string> node_value_names;    // $NOD_VALUES, file order
    std::vector<std::string> node_output_names;   // parallel: the names written (init)
    std::vector<std::string> medium_value_names;  // $MMP_VALUES
    // $MFP_VALUES; the last character of a name is the fluid number from 1.
    std::vector<std::string> fluid_value_names;
    // Set and read by the node writers; not owned.
    CQVProcess* process = nullptr;
    bool variable_sharing = false;  // $VARIABLESHARING, stored only
    std::string msh_type_name;      // $MSH_TYPE
    std::string time_mode = "TIMES";
    // $TIM_TYPE times in file order; OUTData removes a time once written.
    std::vector<double> output_times;
    double current_output_time = 0.0;
    std::size_t number;          // position in output_registry
    std::string file_base_name;  // base path [+ "(V<version>)"]
    double amplifier = 0.0;      // $AMPLIFIER
    CFEMesh* mesh = nullptr;     // set by init; not owned
    int step_interval = -1;      // number after STEPS in $TIM_TYPE
    std::unique_ptr<CVTK> vtk;   // created on the first PVD output
    std::string geo_name;        // name after the type word of $GEO_TYPE
    bool write_started = false;  // true once OUTData has written this output
    std::string dat_type_name = "TECPLOT";
    // The file and the line of the block's "#OUTPUT" line.
    trx::InputPlace read_at;
    std::vector<std::string> element_value_names;   // $ELE_VALUES
    std::vector<std::string> particle_value_names;  // $RWPT_VALUES
    std::vector<std::string> pcon_value_names;      // $PCON_VALUES
    bool zone_share = false;                        // $TECPLOT_ZONE_SHARE

private:
    // The geometric object as a polyline, or null.
    const GEOLIB::Polyline* GetPolyline() const;
};

extern std::vector<COutput*> output_registry;

// Reads "<base_path>.out" into output_registry; false (nothing printed) when
// the file cannot be opened.
bool OUTRead(const std::string& base_path, const GEOLIB::GEOObjects& geo_obj,
             const std::string& unique_geo_name);
// Deletes every output and empties output_registry.
void OUTDelete();
// Prints "Checking output data " and checks every output (checkConsistency).
void OUTCheck();
// Ends the run at an output time outside the run from `start` to `end`,
// naming the output's block and the time (such a time is never reached, or
// reached at once).
void OUTCheckTimes(double start, double end);
// Writes every due output (output/output_dispatch.cpp).
void OUTData(double time, int step, bool force);
// The first output whose $RWPT_VALUES list the name exactly, or null.
COutput* OUTGetByRWPTValueName(const std::string& name);

// The process of an element value for an output of this process type and
// $MSH_TYPE word: PCSFindByType, else PCSFindByTypeName($MSH_TYPE), else the
// first process whose element value names hold the name; null when none.
CQVProcess* PCSForElementValue(ProcessType type, const std::string& msh_type_name,
                               const std::string& name);

// The line contains "#" / "$".
bool HasKeywordMark(const std::string& line);
bool HasSubKeywordMark(const std::string& line);
// Decimal text without leading zeros.
std::string unsignedToString(unsigned int value);
