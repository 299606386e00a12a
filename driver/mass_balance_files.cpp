// The mass-balance files: one line per call with the mass of a transported
// component in the pore water ("Mass_<component>_nodes.csv") or the mass of
// gas in the gas phase and dissolved in the water ("Sum_Gas_nodes.csv"),
// summed over the nodes of the first mesh. Each call reads the file's lines
// back, appends one and writes them all again (base/text_file.h).

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/model_paths.h"
#include "base/text_file.h"
#include "base/text_tools.h"
#include "control/time_discretization.h"
#include "driver/simulation.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"

namespace
{
constexpr const char* kComponentHeader = "Time, ComponentMass, TotalVolume";
constexpr const char* kGasHeader =
    "Time, massGas_gas, massGas_water, massGas, porosity, Modelvolume, Pressure2, Density2";
constexpr const char* kComponentWhere = "CSimulation::WriteComponentMassCSV";
constexpr const char* kGasWhere = "CSimulation::WriteGasMassCSV";
// The fluid model whose gas density the multiphase process keeps as DENSITY2.
constexpr int kCO2FluidModel = 18;

int StepIndex(const CQVProcess& p)
{
    return p.time_record ? p.time_record->step_count : 0;
}

// The time of a line: the sum of the first k prescribed steps of the
// process, k its step index, whatever sizes the steps were given.
double PrescribedTime(const CQVProcess& p)
{
    const int k = StepIndex(p);
    return k > 0 ? p.time_record->step_history.SumOfFirst(static_cast<std::size_t>(k)) : 0.0;
}

// The file in the model's directory, the directory the process was read
// from.
std::string BesideModel(const CQVProcess& p, const std::string& file_name)
{
    return ModelDirectoryOf(p.file_base_name) + file_name;
}

// The lines the new one is appended to: the header alone in the first step,
// else what the file holds (nothing when it cannot be read; the reader said
// so).
std::vector<std::string> LinesBefore(const std::string& file_name, int step, const char* header)
{
    if (step == 1)
        return {header};
    CTextFileReader reader;
    reader.Read(file_name);
    return std::move(reader.lines);
}

void AppendLine(const std::string& file_name, std::vector<std::string> lines,
                const std::string& line)
{
    lines.push_back(line);
    CTextFileWriter().Write(file_name, lines);
}

const CFEMesh& FirstMesh(const char* where)
{
    if (mesh_registry.empty() || mesh_registry.front() == nullptr)
        trx::FatalError("Error: ", where, ": the model has no mesh\n");
    return *mesh_registry.front();
}

// The pore volume each node of a mesh stands for: every element around it
// gives each of its nodes porosity x measure (x cross-section area) / the
// element's node count (its quadratic nodes when the mesh is quadratic, so
// that the shares of an element add up to its pore volume). The porosity of
// every element is taken once.
class NodePoreVolumes
{
public:
    NodePoreVolumes(const CFEMesh& mesh, bool with_area, const char* where)
        : mesh_(mesh),
          with_area_(with_area),
          where_(where),
          porosity_(mesh.elements.size(), 0.0),
          share_(mesh.elements.size(), -1.0)
    {
    }

    std::size_t NodeCount() const { return std::min(mesh_.GetNodeCount(), mesh_.nodes.size()); }

    double At(std::size_t node)
    {
        double volume = 0.0;
        for (const int e : mesh_.nodes[node]->connected_elements)
        {
            volume += Share(static_cast<std::size_t>(e));
            last_porosity_ = porosity_[static_cast<std::size_t>(e)];
        }
        return volume;
    }
    // The porosity of the last element a node took a share of; 0 before any.
    double LastPorosity() const { return last_porosity_; }

private:
    double Share(std::size_t e)
    {
        if (share_[e] >= 0.0)
            return share_[e];
        const MeshLib::CElem& element = *mesh_.elements[e];
        const int group = element.patch_index;
        if (group < 0 || static_cast<std::size_t>(group) >= medium_registry.size() ||
            medium_registry[static_cast<std::size_t>(group)] == nullptr)
            trx::FatalError("Error: ", where_, ": no MMP data for material group ", group,
                            " of element ", e, "\n");
        porosity_[e] =
            medium_registry[static_cast<std::size_t>(group)]->Porosity(static_cast<long>(e), 1.0);
        double pore_volume = porosity_[e] * element.volume;
        if (with_area_)
            pore_volume *= element.area;
        share_[e] = pore_volume / element.GetNodeCount(mesh_.quadratic);
        return share_[e];
    }

    const CFEMesh& mesh_;
    const bool with_area_;
    const char* where_;
    std::vector<double> porosity_;
    std::vector<double> share_;  // -1 until taken
    double last_porosity_ = 0.0;
};

// Numbers in the default floating-point format with `digits` significant
// digits, separated by ", ".
class CsvLine
{
public:
    CsvLine& Add(double value, int digits)
    {
        if (!first_)
            text_ << ", ";
        first_ = false;
        text_.precision(digits);
        text_ << value;
        return *this;
    }
    std::string str() const { return text_.str(); }

private:
    std::ostringstream text_;
    bool first_ = true;
};

// The gas density at a node: the process's DENSITY2 under the CO2 fluid
// model, otherwise the gas's density at the node's gas pressure (at the
// gas's reference temperature and concentration).
class GasDensity
{
public:
    explicit GasDensity(const CQVProcess& p) : p_(p)
    {
        if (fluid_registry.size() < 2 || fluid_registry[1] == nullptr)
            trx::FatalError("Error: ", kGasWhere, ": the gas mass of the ", p.TypeName(),
                            " process needs a second fluid (the gas) in the .mfp file\n");
        gas_ = fluid_registry[1];
        pressure_ = p.RequireNodeValueSlot("PRESSURE2", false, kGasWhere);
        if (gas_->density_model == kCO2FluidModel)
            density_ = p.RequireNodeValueSlot("DENSITY2", false, kGasWhere);
    }
    double Pressure(long node) const { return p_.NodeValueAt(node, pressure_); }
    double At(long node) const
    {
        if (density_ != kNoValueSlot)
            return p_.NodeValueAt(node, density_);
        double variables[kFluidVariableSlots] = {Pressure(node), gas_->T_0, gas_->C_0};
        return gas_->Density(variables);
    }

private:
    const CQVProcess& p_;
    CFluidProperties* gas_ = nullptr;
    int pressure_ = kNoValueSlot;
    int density_ = kNoValueSlot;
};

// The last process whose first node variable is named "H2"; null when none.
const CQVProcess* HydrogenProcess()
{
    const CQVProcess* found = nullptr;
    for (const CQVProcess* p : process_registry)
        if (!p->node_value_names.empty() && p->node_value_names.front() == "H2")
            found = p;
    return found;
}

// The sums read the process's values at every node of the first mesh.
void RequireValuesAtNodes(const CQVProcess& p, std::size_t nodes, const char* where)
{
    const std::size_t held = p.node_values.empty() ? 0 : p.node_values.front().size();
    if (held < nodes)
        trx::FatalError("Error: ", where, ": the ", p.TypeName(), " process has values at ", held,
                        " nodes, the first mesh has ", nodes, "\n");
}

// The new level of the first primary variable.
int FirstPrimaryNewLevel(const CQVProcess& p, const char* where)
{
    if (p.primary_variable_count < 1)
        trx::FatalError("Error: ", where, ": the ", p.TypeName(),
                        " process has no primary variable\n");
    return p.RequireNodeValueSlot(p.primary_variable_names[0], true, where);
}
}  // namespace

void CSimulation::WriteComponentMassCSV(const std::vector<CQVProcess*>& flow_list,
                                        CQVProcess& transport)
{
    if (flow_list.empty() || flow_list.front() == nullptr)
        trx::FatalError("Error: ", kComponentWhere, ": $OutputMassOfComponentInModel of component ",
                        transport.primary_variable_names[0],
                        " needs a GROUNDWATER_FLOW or LIQUID_FLOW process\n");
    const CQVProcess& flow = *flow_list.front();
    const std::string component =
        transport.node_value_names.empty() ? std::string() : transport.node_value_names.front();
    const std::string file_name =
        BesideModel(flow, "Mass_" + FileNameWord(component) + "_nodes.csv");
    const bool saturated = flow.getType() == ProcessType::GROUNDWATER_FLOW;
    const int saturation =
        saturated ? kNoValueSlot : flow.RequireNodeValueSlot("SATURATION1", true, kComponentWhere);
    const int concentration = FirstPrimaryNewLevel(transport, kComponentWhere);
    NodePoreVolumes pore_volumes(FirstMesh(kComponentWhere), true, kComponentWhere);
    RequireValuesAtNodes(transport, pore_volumes.NodeCount(), kComponentWhere);
    if (!saturated)
        RequireValuesAtNodes(flow, pore_volumes.NodeCount(), kComponentWhere);
    std::vector<std::string> lines = LinesBefore(file_name, StepIndex(flow), kComponentHeader);
    double mass = 0.0;
    double volume = 0.0;
    for (std::size_t i = 0; i < pore_volumes.NodeCount(); ++i)
    {
        const long node = static_cast<long>(i);
        const double v = pore_volumes.At(i);
        volume += v;
        const double s = saturated ? 1.0 : flow.NodeValueAt(node, saturation);
        mass += s * v * transport.NodeValueAt(node, concentration);
    }
    AppendLine(file_name, std::move(lines),
               CsvLine().Add(PrescribedTime(transport), 14).Add(mass, 14).Add(volume, 14).str());
}

void CSimulation::WriteGasMassCSV(CQVProcess& p)
{
    const std::string file_name = BesideModel(p, "Sum_Gas_nodes.csv");
    const CQVProcess* hydrogen = HydrogenProcess();
    const GasDensity gas_density(p);
    const int saturation = p.RequireNodeValueSlot("SATURATION1", false, kGasWhere);
    const int dissolved = hydrogen ? FirstPrimaryNewLevel(*hydrogen, kGasWhere) : kNoValueSlot;
    NodePoreVolumes pore_volumes(FirstMesh(kGasWhere), false, kGasWhere);
    RequireValuesAtNodes(p, pore_volumes.NodeCount(), kGasWhere);
    if (hydrogen)
        RequireValuesAtNodes(*hydrogen, pore_volumes.NodeCount(), kGasWhere);
    std::vector<std::string> lines = LinesBefore(file_name, StepIndex(p), kGasHeader);
    double gas = 0.0;
    double water = 0.0;
    double total = 0.0;
    for (std::size_t i = 0; i < pore_volumes.NodeCount(); ++i)
    {
        const long node = static_cast<long>(i);
        const double r = gas_density.At(node);
        const double v = pore_volumes.At(i);
        total += v;
        const double s = p.NodeValueAt(node, saturation);
        if (hydrogen)
            water += s * v * hydrogen->NodeValueAt(node, dissolved) * 2.0 * 0.001;  // kg/mol H2
        gas += (1.0 - s) * v * r;
    }
    // The pressure and density of the second node (of the only one of a
    // mesh of one node).
    const long reported = pore_volumes.NodeCount() > 1 ? 1 : 0;
    CsvLine line;
    line.Add(PrescribedTime(p), 6).Add(gas, 12).Add(water, 12).Add(gas + water, 12);
    line.Add(pore_volumes.LastPorosity(), 12).Add(total, 12);
    if (pore_volumes.NodeCount() > 0)
        line.Add(gas_density.Pressure(reported), 12).Add(gas_density.At(reported), 12);
    else
        line.Add(0.0, 12).Add(0.0, 12);
    AppendLine(file_name, std::move(lines), line.str());
}
