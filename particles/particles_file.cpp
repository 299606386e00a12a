// PCTRead: the particles file "<base>.pct" into the tracker of the flow mesh
// (particles/random_walk.h).

#include <cstddef>
#include <memory>
#include <sstream>
#include <string>

#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_values.h"
#include "mesh/element_locator.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "particles/input_words.h"
#include "particles/random_walk.h"

namespace
{
// A seed that leaves the generator as it is.
constexpr int kKeepGenerator = -1;
constexpr int kValuesPerRecord = 10;

// The leading integer of the next line of `in`; the rest of the line is
// ignored. A line without one ends the run.
template <typename T>
T LeadingInteger(std::istream& in, const std::string& file, const char* what,
                 const trx::ValueRange& range)
{
    in >> std::ws;
    trx::NoteInputLine(in);
    std::string line;
    std::getline(in, line);
    std::istringstream words(line);
    std::string token;
    if (!(words >> token))
        trx::FatalError("Error: ", file, " holds no ", what, "\n");
    trx::NoteInputWord(token);
    return trx::StrictNumber<T>(std::string("the ") + what + " of " + file, token, range);
}

// One particle record; values missing at the end of the file stay 0. False
// when the file holds nothing more.
bool ReadRecord(std::istream& in, const std::string& file, int number, Particle& p)
{
    static constexpr const char* kNames[kValuesPerRecord] = {
        "number", "x", "y", "z", "identity", "starting time", "Vx", "Vy", "Vz", "K"};
    p = Particle();
    double* reals[kValuesPerRecord] = {nullptr,         &p.x,  &p.y,  &p.z,  nullptr,
                                       &p.StartingTime, &p.Vx, &p.Vy, &p.Vz, &p.K};
    std::string token;
    for (int k = 0; k < kValuesPerRecord; ++k)
    {
        if (!particles::NextInputWord(in, token))
            return k > 0;
        const std::string label =
            "particle record " + std::to_string(number) + " " + kNames[k] + " of " + file;
        if (k == 0)
            trx::StrictNumber<long>(label, token);
        else if (k == 4)
            p.identity = trx::StrictNumber<int>(label, token, trx::Between(0, 2));
        else
            *reals[k] = trx::StrictNumber<double>(label, token);
    }
    return true;
}
}  // namespace

void PCTRead(const std::string& base_name)
{
    if (mesh_registry.empty())
        return;
    CFEMesh* mesh = GetRWPTFlowMesh();
    if (mesh == nullptr)
        mesh = mesh_registry.front();
    const std::string file = base_name + ".pct";
    std::string text;
    if (!trx::ReadInputFile(file, text))
    {
        auto tracker = std::make_unique<RandomWalk>(kKeepGenerator);
        tracker->mesh = mesh;
        mesh->particle_tracker = std::move(tracker);
        return;
    }
    std::istringstream in(text);
    trx::InputFileScope scope(file, in);
    const int seed = LeadingInteger<int>(in, file, "random seed", trx::kAnyValue);
    auto tracker = std::make_unique<RandomWalk>(seed);
    tracker->mesh = mesh;
    const int count = LeadingInteger<int>(in, file, "number of particles", trx::kAtLeastZero);
    // The first element of the mesh that holds the point, found among the
    // few whose box holds it.
    const MeshLib::ElementLocator locator(*mesh);
    Particle p;
    for (int i = 1; i <= count; ++i)
    {
        if (!ReadRecord(in, file, i, p))
            trx::FatalError("Error: ", file, " gives ", count, " particles but holds ", i - 1,
                            " particle records\n");
        const double point[3] = {p.x, p.y, p.z};
        const long element = locator.Find(point);
        if (element < 0)
            continue;
        p.elementIndex = static_cast<int>(element);
        tracker->traces.push_back({p, p});
        tracker->randomNumbers.push_back(UniformRandom());
    }
    tracker->numOfParticles = static_cast<int>(tracker->traces.size());
    mesh->particle_tracker = std::move(tracker);
}
