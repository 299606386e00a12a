/*
 * Exchanges one time step at a time with an external simulator through text files. RunDuMux writes
 * the input, removes old results, starts the program until the step's result file exists, reads
 * that file into points and copies points into the node values of the processes. The points
 * outlive the step: densities and salt read in one step go back out in the input of the next. The
 * position of the dissolved-CO2 process is found during the first two-phase write-back and serves
 * later inputs. Problems in the exchange mostly end the run through trx::FatalError.
 */
#include "coupling/dumux_coupling.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "base/fatal_error.h"
#include "base/file_operations.h"
#include "base/message_log.h"
#include "base/program_runner.h"
#include "base/result_file.h"
#include "base/text_file.h"
#include "control/time_discretization.h"
#include "coupling/column_file_reader.h"
#include "fem/element_std.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"

namespace
{
constexpr int kTrials = 11;
constexpr const char* kInputName = "dataForDumux.dat";
constexpr const char* kGridName = "DuMux.dgf";
constexpr const char* kCouldNotDelete = "Could not delete input file! ";

// The header words of the result file, by phase count.
constexpr const char* kOnePhaseHeader[] = {"index", "x", "y", "z", "p", "qx", "qy", "qz"};
// ReadDuMuxData checks these words and then reads the values by position, so a change of order
// here needs the same change in its reading sequence.
constexpr const char* kTwoPhaseHeader[] = {
    "index", "x",          "y",      "z",   "p1",  "p2",  "S1",           "S2",
    "qx1",   "qy1",        "qz1",    "qx2", "qy2", "qz2", "X_CO2inBrine", "X_NaClInBrine",
    "T",     "rho_liquid", "rho_gas"};

// Seconds per unit of the units DuMux steps accept.
struct StepUnit
{
    const char* word;
    double seconds;
};
constexpr StepUnit kStepUnits[] = {{"DAY", 86400.0}, {"MINUTE", 60.0}, {"SECOND", 1.0}};

// Processor seconds since `start`.
double SecondsSince(std::clock_t start)
{
    // On POSIX systems clock() counts the processor time of this process alone, so time spent
    // waiting for the simulator hardly shows in the printed figures.
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

CFEMesh& FirstMesh()
{
    if (mesh_registry.empty() || mesh_registry.front() == nullptr)
        trx::FatalError("Error: the DuMux coupling needs a mesh, and the model has none\n");
    return *mesh_registry.front();
}

// Text with `digits` significant digits in the default format.
std::string Text(double value, int digits)
{
    // Large values switch to exponent form: with 6 digits 86400 gives "86400", but 1234567 gives
    // "1.23457e+06".
    std::ostringstream text;
    text << std::setprecision(digits) << value;
    return text.str();
}

// The text up to (not including) its last `separator`; empty without one.
std::string CutAtLast(const std::string& text, char separator)
{
    const std::size_t at = text.rfind(separator);
    return at == std::string::npos ? std::string() : text.substr(0, at);
}

// A number of the result file: the whole word, finite.
double FileNumber(const std::string& word, const std::string& file, int row, std::size_t column)
{
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // The three tests reject a word with no leading number, a word with trailing characters such
    // as "1.5abc", and "nan", "inf" or a value that overflows to infinity. The column is counted
    // from 0 in the code and from 1 in the message.
    if (end == word.c_str() || *end != '\0' || !std::isfinite(value))
        trx::FatalError("Error: ", file, ": the value \"", word, "\" in row ", row, ", column ",
                        column + 1, " is not a number\n");
    return value;
}

// Each connected element gives the node an equal part of its pore space: an element of volume 8
// with porosity 0.25 and 8 nodes adds 8 * 0.25 / 8 = 0.25. A node without elements gets 0.
double PoreVolume(const CFEMesh& mesh, std::size_t node)
{
    double volume = 0.0;
    for (const int e : mesh.nodes[node]->connected_elements)
    {
        const MeshLib::CElem& element = *mesh.elements[static_cast<std::size_t>(e)];
        const int group = element.patch_index;
        // The group indexes the registry, so its range is tested before the entry is looked at.
        if (group < 0 || static_cast<std::size_t>(group) >= medium_registry.size() ||
            medium_registry[static_cast<std::size_t>(group)] == nullptr)
            trx::FatalError("Error: the DuMux check file: no MMP data for material group ", group,
                            " of element ", e, "\n");
        // The node's share of the element's pore space.
        volume += element.volume *
                  medium_registry[static_cast<std::size_t>(group)]->Porosity(e, 1.0) /
                  element.GetNodeCount(false);
    }
    return volume;
}

double Entry(const std::vector<double>& values, std::size_t i)
{
    // With one phase the vectors hold a single entry; asking for the second phase then gives
    // kNotDelivered instead of reading past the end.
    return i < values.size() ? values[i] : PointDuMux::kNotDelivered;
}

// The new level of the first primary variable of a process.
int FirstPrimaryNewLevel(const CQVProcess& p, const char* where)
{
    if (p.node_value_names.empty())
        trx::FatalError("Error: ", where, ": the ", p.TypeName(), " process has no node values\n");
    // The + 1 moves from the slot found by name to the one after it, the new level.
    // WriteDataToProcesses does the same for pressures and saturation, but stores velocities and
    // densities in the named slot itself.
    return p.RequireNodeValueSlot(p.node_value_names.front(), false, where) + 1;
}
}  // namespace

// The densities have two entries whatever the phase count, so densities[0] and densities[1] can be
// read with one phase too, where they stay kNotDelivered.
PointDuMux::PointDuMux(double x, double y, double z, std::size_t phase_count)
    : GEOLIB::TemplatePoint<double>(x, y, z),
      pressures(phase_count, kNotDelivered),
      saturations(phase_count, kNotDelivered),
      densities(2, kNotDelivered),
      velocities(phase_count, std::vector<double>(3, kNotDelivered))
{
}

std::string CDumuxCoupling::NumberToString(double value, int width, bool leading_zeros)
{
    std::ostringstream stream;
    stream << value;
    std::string text = stream.str();
    // Each pass adds one character: 12 at width 4 with leading zeros becomes "012", then "0012";
    // at width 5 without them it becomes "12.", "12.0", "12.00". A text that is already long
    // enough is never cut, so 12345 at width 4 stays "12345".
    while (text.size() < static_cast<std::size_t>(width))
    {
        if (leading_zeros)
            text.insert(text.size() > 0 && text[0] == '-' ? 1 : 0, "0");
        else
            text += text.find('.') == std::string::npos ? "." : "0";
    }
    return text;
}

std::string CDumuxCoupling::Folder(const std::string& model_path) const
{
    const std::size_t at = model_path.rfind(windows_paths ? '\\' : '/');
    // The separator is kept so that callers can append a file name directly. An empty result makes
    // those names relative to the working directory.
    return at == std::string::npos ? std::string() : model_path.substr(0, at + 1);
}

std::string CDumuxCoupling::ResultFileName(const std::string& folder, int step)
{
    // Step 1 reads dataForTarnix0000.dat. The number is the same step - 1 that opens the first
    // line of the input file.
    return folder + "dataForTarnix" + NumberToString(step - 1, 4, true) + ".dat";
}

std::string CDumuxCoupling::CheckFileFolder(const std::string& path) const
{
    const char separator = windows_paths ? '\\' : '/';
    // Two cuts suit both kinds of path: "/run/dumux/" becomes "/run/dumux" and then "/run", and
    // "/run/dumux/dataForTarnix0000.dat" goes through the same two stages. Sent and read values
    // thus land in the same folder.
    const std::string folder = CutAtLast(CutAtLast(path, separator), separator);
    // A short path leaves nothing: the working directory, not the root.
    return folder.empty() ? "." : folder;
}

void CDumuxCoupling::CheckModelFolder(const std::string& model_path,
                                      const std::string& base_name) const
{
    const char separator = windows_paths ? '\\' : '/';
    const std::string above = CutAtLast(CutAtLast(model_path, separator), separator);
    const std::string model_folder = CutAtLast(base_name, separator);
    // The comparison is plain text, so one folder spelled in two ways also triggers the warning.
    // For the model path "/run/dumux/model" and the base name "/run/case" both sides are "/run".
    // The run goes on either way.
    if (above != model_folder)
        std::cout << "Warning: The DuMux simulator model path is not part of the Tarnix model "
                     "path!!!\n"
                  << above << "\n"
                  << model_folder << "\n";
}

bool CDumuxCoupling::CreatePointList()
{
    // A filled list is kept because it carries the last results into the next step. phase_names
    // must be set before the first fill, since its size fixes the length of the vectors in each
    // point. Point i belongs to node i, which all later loops rely on.
    if (!points.empty())
        return true;
    const CFEMesh& mesh = FirstMesh();
    points.reserve(mesh.nodes.size());
    for (const MeshLib::CNode* node : mesh.nodes)
        points.push_back(
            std::make_unique<PointDuMux>(node->x, node->y, node->z, phase_names.size()));
    return true;
}

int CDumuxCoupling::RunDuMux(int step, CQVProcess* process)
{
    molar_mass_co2 = 44.009;
    const std::clock_t step_start = std::clock();
    const bool first = !started_;
    // This setup has to come first: Folder() depends on windows_paths, and the input, the point
    // list and the header check depend on the size of phase_names.
    if (first)
    {
        windows_paths = process->simulator_model_path.find('\\') != std::string::npos;
        phase_names.clear();
        if (process->getType() == ProcessType::MULTI_PHASE_FLOW)
            phase_names = {"WATER", "GAS"};
        else
            phase_names = {"Water"};
        started_ = true;
    }
    const std::string folder = Folder(process->simulator_model_path);
    WriteInputForDuMux(process, folder, step);

    std::cout << "      Delete old result files \n";
    const std::filesystem::path pattern(folder + "dataForTarnix");
    // The trial loop below takes the mere existence of the step's result file as success, so a
    // leftover file of that name would be read as if it were new.
    if (!trx::RemoveMatchingFiles(pattern.parent_path(), pattern.filename().string(), ".dat"))
        LogLine(kCouldNotDelete);
    if (first)
        CheckModelFolder(process->simulator_model_path, process->file_base_name);

    std::cout << "      RunDuMux() called \n";
    const std::clock_t trials_start = std::clock();
    const std::string result_file = ResultFileName(folder, step);
    bool found = false;
    // A run with a nonzero exit status already ends everything inside ExecuteDuMux. A further
    // trial therefore follows only when that call came back normally and the result file is still
    // absent.
    for (int n = 1; n <= kTrials && !found; ++n)
    {
        std::cout << n << ". trial\n";
        ExecuteDuMux(process, folder);
        found = std::filesystem::exists(result_file);
    }
    std::cout << "\n  Timestep: " << step << "\n        RunDUMUX() called                   Time: "
              << SecondsSince(trials_start) << " seconds.\n";
    if (!found)
        trx::FatalError("The DuMux execution does not work after ", kTrials, " trials!\n");

    ReadDuMuxData(process, result_file, step);
    WriteDataToProcesses(process);
    std::cout << "        Time for this timestep: " << SecondsSince(step_start) << " seconds.\n";
    return 1;
}

void CDumuxCoupling::ExecuteDuMux(CQVProcess* process, const std::string& folder)
{
    const std::string& executable = process->simulator_path;
    // With an error_code, exists() returns false instead of throwing when the path cannot be
    // examined, so that case ends with the same message as a missing program.
    std::error_code error;
    if (executable.empty() || !std::filesystem::exists(executable, error))
        trx::FatalError("The DuMux executable could not be found! (", executable, ")\n");
    // The executable is required even in this mode, although it is not started from here.
    if (windows_paths)
        return;
    const std::vector<std::string> argv = {executable, folder + kGridName, folder + kInputName};
    // The joined text is for the log only; the program gets argv, so a path with blanks stays one
    // argument.
    std::cout << trx::CommandLineText(argv) << "\n";
    if (trx::RunProgram(argv) != 0)
        trx::FatalLogText("Warnung: DuMux doesn't run properly!!! \n            ");
}

int CDumuxCoupling::WriteInputForDuMux(CQVProcess* process, const std::string& folder, int step)
{
    const std::string input = folder + kInputName;
    if (!trx::RemoveFileIfPresent(input))
        LogLine(kCouldNotDelete);

    const CTimeDiscretization* time = process->time_record;
    // A process without a time record is taken to step in seconds.
    const std::string unit = time != nullptr ? time->time_unit : "SECOND";
    // Zero marks a unit that is not in the table, as all listed factors are positive. A step size
    // of 2 with MINUTE gives dt = 2 * 60 = 120 s.
    double factor = 0.0;
    for (const StepUnit& u : kStepUnits)
        if (unit == u.word)
            factor = u.seconds;
    if (factor == 0.0)
        trx::FatalError("This time unit was not considered yet\n");
    const double dt = process->StepSize() * factor;

    std::string first_line = std::to_string(step - 1) + " " + Text(dt, 6);
    if (step >= 2)
        first_line += " " + process->simulator_path +
                      "_time=" + NumberToString(total_time, 3, false) + "_rank=00000.drs";
    // Added only after the first line is built, because the name there carries the time at which
    // this step starts. With steps of 10 s, step 2 writes "_time=10._rank=00000.drs", the 10 being
    // padded to three characters.
    total_time += dt;
    std::vector<std::string> lines = {first_line};

    // The dissolved CO2 sent: the concentration of its process (two phases).
    const CFEMesh& mesh = FirstMesh();
    std::vector<double> concentrations(points.size(), 0.0);
    // In the first step points is still empty and the process index unknown, so the concentrations
    // stay zero or the vector is empty. Later the values come from the transport process rather
    // than from points, so changes made there since the last exchange reach the simulator.
    if (phase_names.size() > 1 && dissolved_co2_process_index >= 0 && !points.empty())
    {
        const CQVProcess& co2 =
            *process_registry[static_cast<std::size_t>(dissolved_co2_process_index)];
        const int slot = FirstPrimaryNewLevel(co2, "CDumuxCoupling::WriteInputForDuMux");
        for (std::size_t i = 0; i < points.size(); ++i)
            concentrations[i] = co2.NodeValueAt(static_cast<long>(i), slot);
    }
    if (step >= 2)
    {
        // Besides guarding mesh.nodes[i] below, this stops a coupling whose first call has a step
        // above 1: no result has been read then, and the table would have no values.
        if (points.size() != mesh.nodes.size())
            trx::FatalError("Error: the DuMux coupling holds ", points.size(), " points for the ",
                            mesh.nodes.size(), " nodes of the mesh\n");
        lines.emplace_back("Node X Y Z X_CO2 X_NaCl rho_liquid rho_gas");
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            const MeshLib::CNode& node = *mesh.nodes[i];
            PointDuMux& point = *points[i];
            // One phase carries no CO2.
            const double mass_fraction =
                phase_names.size() > 1
                    ? concentrations[i] * (molar_mass_co2 / 1000.0) / point.densities[0]
                    : 0.0;
            // The salt fraction and densities go back as last read. A one-phase result file has no
            // such columns, so they then appear as -1e+99.
            lines.push_back(std::to_string(i) + " " + Text(node.x, 12) + " " + Text(node.y, 12) +
                            " " + Text(node.z, 12) + " " + Text(mass_fraction, 12) + " " +
                            Text(point.dissolved_nacl, 12) + " " + Text(point.densities[0], 12) +
                            " " + Text(point.densities[1], 12));
        }
    }
    CTextFileWriter().Write(input, lines);

    const char* separator = windows_paths ? "\\" : "/";
    WriteCheckFile(CheckFileFolder(folder) + separator + "CheckDataWroteIn_" +
                       NumberToString(step, 4, true) + ".csv",
                   concentrations, false);
    return 1;
}

void CDumuxCoupling::WriteCheckFile(const std::string& name,
                                    const std::vector<double>& concentrations,
                                    bool values_read) const
{
    trx::ResultFile out(name, std::ios::out | std::ios::trunc);
    // The check file is only an extra output that nothing here reads back, so the run continues
    // without it.
    if (!out)
        return;
    out << "Knoten; X; Y; Z; P1; P2; S1; S2; rho1; rho2; xCO2_liq; mCO2_gas; mCO2_liq\n";
    // When the first step's input is written there are no points yet, and the file holds just its
    // heading.
    if (points.empty())
        return;
    const CFEMesh& mesh = FirstMesh();
    const bool two_phases = phase_names.size() > 1;
    for (std::size_t k = 0; k < points.size(); ++k)
    {
        PointDuMux& point = *points[k];
        const double v = PoreVolume(mesh, k);
        const double c = k < concentrations.size() ? concentrations[k] : 0.0;
        // Saturation times pore volume times density: 0.5 * 0.25 m3 * 600 kg/m3 = 75 kg of gas
        // phase at the node.
        const double gas_mass =
            two_phases ? Entry(point.saturations, 1) * v * point.densities[1] : 0.0;
        // The factor 0.001 turns g/mol into kg/mol: 0.5 * 0.25 m3 * 500 mol/m3 * 0.044009 kg/mol
        // is about 2.75 kg of dissolved CO2.
        const double liquid_mass =
            two_phases ? Entry(point.saturations, 0) * v * c * molar_mass_co2 * 0.001 : 0.0;
        // Node 0 in the file of read values gets six digits, so its coordinates can look rounded
        // beside the other rows.
        const int xyz_digits = values_read && k == 0 ? 6 : 12;
        out << k << "; " << Text(point[0], xyz_digits) << "; " << Text(point[1], xyz_digits) << "; "
            << Text(point[2], xyz_digits);
        // The order must match the heading above. dissolved_co2 is the fraction last read, while
        // liquid_mass uses the concentration passed in, so in the file of sent values the two can
        // belong to different states.
        for (const double value :
             {Entry(point.pressures, 0), Entry(point.pressures, 1), Entry(point.saturations, 0),
              Entry(point.saturations, 1), point.densities[0], point.densities[1],
              point.dissolved_co2, gas_mass, liquid_mass})
            out << "; " << Text(value, 12);
        out << "\n";
    }
}

void CDumuxCoupling::ReadDuMuxData(CQVProcess* process, const std::string& path, int step)
{
    (void)process;
    const std::clock_t start = std::clock();
    std::cout << "        ReadDuMuxData() ";
    const CFEMesh& mesh = FirstMesh();
    if (mesh.elements.empty())
        trx::FatalError(
            "Error: the DuMux coupling needs the elements of the mesh, and it has none\n");
    dimension = mesh.elements.front()->dimension;

    CColumnFileReader reader;
    if (reader.Read(path, " "))
        trx::FatalError("The program is canceled\n");

    const bool two_phases = phase_names.size() > 1;
    const std::vector<std::string> expected =
        two_phases
            ? std::vector<std::string>(std::begin(kTwoPhaseHeader), std::end(kTwoPhaseHeader))
            : std::vector<std::string>(std::begin(kOnePhaseHeader), std::end(kOnePhaseHeader));
    // The size is tested first so that std::equal cannot run past the header. Only the expected
    // words are compared, so extra columns at the end are accepted and ignored.
    if (reader.header.size() < expected.size() ||
        !std::equal(expected.begin(), expected.end(), reader.header.begin()))
        trx::FatalError("The header of the DUMUX result file does not fit to the definition!\n");

    // Must be taken before CreatePointList fills the list; afterwards the first read could no
    // longer be told from later ones.
    const bool compare_coordinates = points.empty();
    CreatePointList();
    // Equal counts make rows[i] valid for each point. The reader has already made each row as long
    // as the header, so the column numbers below are valid as well.
    if (points.size() != static_cast<std::size_t>(reader.row_count))
        trx::FatalError("The number of nodes is not equal between TRX and DUMUX! ", points.size(),
                        ", ", reader.row_count, "\n");
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const std::vector<std::string>& row = reader.rows[i];
        const int row_number = static_cast<int>(i) + 1;
        auto number = [&](std::size_t column)
        { return FileNumber(row[column], path, row_number, column); };
        PointDuMux& point = *points[i];
        if (compare_coordinates)
            for (std::size_t k = 0; k < 3; ++k)
                if (number(k + 1) != point[k])
                    trx::FatalError("The node coordinates are not equal between TRX and DUMUX!\n");
        // Columns 0 to 3 hold the index and coordinates. With two phases the counter then takes
        // pressures from 4, saturations from 6, velocities from 8 and the remaining five values
        // from 14 to 18; with one phase, the pressure from 4 and the velocity from 5 to 7.
        std::size_t column = 4;
        for (double& p : point.pressures)
            p = number(column++);
        if (two_phases)
            for (double& s : point.saturations)
                s = number(column++);
        for (std::vector<double>& velocity : point.velocities)
            for (double& q : velocity)
                q = number(column++);
        if (two_phases)
        {
            point.dissolved_co2 = number(column++);
            point.dissolved_nacl = number(column++);
            point.temperature = number(column++);
            point.densities[0] = number(column++);
            point.densities[1] = number(column++);
        }
    }
    reader.Clear();
    std::cout << "                    Time: " << SecondsSince(start) << " seconds.\n";

    std::vector<double> concentrations(points.size(), 0.0);
    if (two_phases)
        for (std::size_t i = 0; i < points.size(); ++i)
            concentrations[i] =
                points[i]->densities[0] * points[i]->dissolved_co2 / (molar_mass_co2 * 0.001);
    const char* separator = windows_paths ? "\\" : "/";
    WriteCheckFile(CheckFileFolder(path) + separator + "CheckDataRedIn_" +
                       NumberToString(step, 4, true) + ".csv",
                   concentrations, true);
}

void CDumuxCoupling::WriteDataToProcesses(CQVProcess* process)
{
    constexpr const char* kWhere = "CDumuxCoupling::WriteDataToProcesses";
    CQVProcess& p = *process;
    CFEMesh& mesh = FirstMesh();
    if (points.size() != mesh.nodes.size())
        trx::FatalError("Error: ", kWhere, ": ", points.size(), " points for the ",
                        mesh.nodes.size(), " nodes of the mesh\n");
    const bool two_phases = phase_names.size() > 1;
    constexpr const char* kVelocityNames[2][3] = {{"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"},
                                                  {"VELOCITY_X2", "VELOCITY_Y2", "VELOCITY_Z2"}};
    const std::size_t phases = two_phases ? 2 : 1;
    // The slots are looked up once, ahead of the node loops, and the velocity slots are used again
    // for the Gauss points at the end.
    int velocity_slots[2][3];
    for (std::size_t j = 0; j < phases; ++j)
        for (int k = 0; k < 3; ++k)
            velocity_slots[j][k] = p.RequireNodeValueSlot(kVelocityNames[j][k], false, kWhere);

    const int pressure1 = p.RequireNodeValueSlot("PRESSURE1", false, kWhere) + 1;
    if (two_phases)
    {
        const int pressure2 = p.RequireNodeValueSlot("PRESSURE2", false, kWhere) + 1;
        const int saturation1 = p.RequireNodeValueSlot("SATURATION1", false, kWhere) + 1;
        const int density1 = p.RequireNodeValueSlot("DENSITY1", false, kWhere);
        const int density2 = p.RequireNodeValueSlot("DENSITY2", false, kWhere);
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            const long node = static_cast<long>(i);
            const PointDuMux& point = *points[i];
            // PRESSURE1 receives the gas pressure minus the water pressure, the capillary
            // pressure: 1.02e7 and 1.00e7 store 2.0e5. The gas pressure itself goes to PRESSURE2,
            // so the water pressure is the difference of the two.
            p.SetNodeValueAt(node, pressure1, point.pressures[1] - point.pressures[0]);
            p.SetNodeValueAt(node, pressure2, point.pressures[1]);
            p.SetNodeValueAt(node, saturation1, point.saturations[0]);
            p.SetNodeValueAt(node, density1, point.densities[0]);
            p.SetNodeValueAt(node, density2, point.densities[1]);
            for (std::size_t j = 0; j < 2; ++j)
                for (int k = 0; k < 3; ++k)
                    p.SetNodeValueAt(node, velocity_slots[j][k],
                                     point.velocities[j][static_cast<std::size_t>(k)]);
        }
    }
    else
    {
        // One phase: the pressure and the velocity; no density or CO2.
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            const long node = static_cast<long>(i);
            const PointDuMux& point = *points[i];
            // Here PRESSURE1 is the phase pressure itself, not a difference as with two phases.
            p.SetNodeValueAt(node, pressure1, point.pressures[0]);
            for (int k = 0; k < 3; ++k)
                p.SetNodeValueAt(node, velocity_slots[0][k],
                                 point.velocities[0][static_cast<std::size_t>(k)]);
        }
    }

    if (two_phases)
    {
        // The search runs until a process is found, and its position is then kept for later steps,
        // so the order of process_registry must not change during the run. A process matches by
        // its first node value name; if several match, the last one is used.
        if (dissolved_co2_process_index < 0)
            for (std::size_t k = 0; k < process_registry.size(); ++k)
            {
                const CQVProcess* candidate = process_registry[k];
                if (!candidate->node_value_names.empty() &&
                    candidate->node_value_names.front() == dissolved_co2_pcs_name)
                    dissolved_co2_process_index = static_cast<int>(k);
            }
        if (dissolved_co2_process_index < 0)
            trx::FatalError(
                "In the model exists dissolved gas but there is no dissolved C in water defined. "
                "Please ad the mass transport for dissolved CO2!\n");
        CQVProcess& co2 = *process_registry[static_cast<std::size_t>(dissolved_co2_process_index)];
        const int slot = FirstPrimaryNewLevel(co2, kWhere);
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            const PointDuMux& point = *points[i];
            const double c = point.densities[0] * point.dissolved_co2 / (molar_mass_co2 * 0.001);
            // A negative density or mass fraction in the result file leads here. The message does
            // not stop the run, and the value is stored as it is.
            if (c < 0.0)
                std::cout << "Node: " << i << " Druck: " << point.pressures[1]
                          << " X_CO2: " << point.dissolved_co2 << " Dichte: " << point.densities[0]
                          << " dissolved CO2: " << c << "\n"
                          << "  Fehler in Berechnung von DIC: " << c << "\n";
            co2.SetNodeValueAt(static_cast<long>(i), slot, c);
        }
    }

    // Gauss-point velocities: where something reads them (the process keeps
    // its Gauss-point records only then).
    if (!p.velocities_read)
        return;
    p.EnsureElementObject();
    FiniteElement::CFiniteElementStd* element = p.element_object;
    if (element == nullptr)
        trx::FatalError("Error: ", kWhere, ": the ", p.TypeName(),
                        " process has no element object\n");
    for (std::size_t j = 0; j < phases; ++j)
        for (MeshLib::CElem* e : mesh.elements)
        {
            // Unmarked elements are passed over and get no new Gauss-point velocities from this
            // step.
            if (!e->marked)
                continue;
            // One element object serves all mesh elements, so each must be loaded before its
            // velocities are computed. The next call gets slots instead of values, which is why
            // the node velocities have to be stored before this loop.
            element->LoadMeshElement(e, false);
            element->GaussPointVelocitiesFromDuMux(velocity_slots[j], process, static_cast<int>(j));
        }
}

void DumuxCouplingDeleter::operator()(CDumuxCoupling* coupling) const
{
    // Deleting here, where the class is complete, lets an owner hold the pointer with only a
    // forward declaration of CDumuxCoupling.
    delete coupling;
}
