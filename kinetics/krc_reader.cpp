// KRRead: the file "<base>.krc" as a whole, the reactions taken from the
// reaction database "reactions.dbf", and the removal of faulty reactions.

#include <iostream>
#include <memory>

#include "base/block_headers.h"
#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/model_paths.h"
#include "kinetics/kinetic_reactions.h"
#include "kinetics/krc_block_reading.h"

namespace
{
constexpr const char* kKrcHeaders[] = {"#REACTION", "#KINREACTIONDATA", "#BLOB_PROPERTIES",
                                       "#MICROBE_PROPERTIES"};

// Reads one block into a new record and appends it to `registry`; a record
// that `Read` refuses is discarded (false).
template <typename Record, typename ReadBlock>
bool ReadRecord(std::vector<Record*>& registry, ReadBlock read)
{
    auto record = std::make_unique<Record>();
    if (!read(*record))
        return false;
    registry.push_back(record.get());
    record.release();
    return true;
}

// The definition of the reaction `name` in the database, or null when the
// database holds none (or cannot be opened).
std::unique_ptr<CKinReact> FindInDatabase(const std::string& database, const std::string& name,
                                          const KrcGeometry& geometry)
{
    std::unique_ptr<std::istream> in = trx::OpenInputFile(database);
    if (!in)
        return nullptr;
    trx::InputFileScope scope(database, *in);
    std::string line;
    while (ReadRawContentLine(line, *in))
    {
        if (!ContainsKeyword(line, "#REACTION"))
            continue;
        auto reaction = std::make_unique<CKinReact>();
        reaction->Read(*in, geometry);
        if (reaction->name == name)
            return reaction;
    }
    return nullptr;
}

// Every reaction of type "NULL", once and in order, is replaced in place by
// its definition in the database, or removed when it has none. Returns the
// number removed.
int TakeReactionsFromDatabase(const std::string& base_name, const KrcGeometry& geometry)
{
    int removed = 0;
    const std::string database = ModelDirectoryOf(base_name) + "reactions.dbf";
    for (std::size_t i = 0; i < kinreact_registry.size();)
    {
        CKinReact*& reaction = kinreact_registry[i];
        if (reaction->type != "NULL")
        {
            ++i;
            continue;
        }
        if (std::unique_ptr<CKinReact> found = FindInDatabase(database, reaction->name, geometry))
        {
            delete reaction;
            reaction = found.release();
            ++i;
            continue;
        }
        std::cout << " ERROR! Reaction " << reaction->name << "  not found in database file\n"
                  << " Reaction removed from set of reaction \n";
        delete reaction;
        kinreact_registry.erase(kinreact_registry.begin() + static_cast<std::ptrdiff_t>(i));
        ++removed;
    }
    return removed;
}

// Removes every reaction that fails its consistency check, keeping the order
// of the others. Returns the number removed.
int RemoveInconsistentReactions()
{
    std::cout << " Checking reaction data consistency for " << kinreact_registry.size()
              << " specified reactions \n";
    std::vector<CKinReact*> kept;
    kept.reserve(kinreact_registry.size());
    for (CKinReact* reaction : kinreact_registry)
    {
        if (reaction->CheckConsistency())
        {
            kept.push_back(reaction);
            continue;
        }
        std::cout << " ERROR! Reaction " << reaction->name
                  << "  removed from set of reactions due to data inconsistency\n";
        delete reaction;
    }
    const int removed = static_cast<int>(kinreact_registry.size() - kept.size());
    kinreact_registry.swap(kept);
    return removed;
}

template <typename Record>
void DeleteAll(std::vector<Record*>& registry)
{
    for (Record* record : registry)
        delete record;
    registry.clear();
}
}  // namespace

bool KRRead(const std::string& base_name, const GEOLIB::GEOObjects& geo_obj,
            const std::string& geo_name)
{
    const std::string file_name = base_name + ".krc";
    std::unique_ptr<std::istream> file = trx::OpenInputFile(file_name);
    if (!file)
        return false;
    ClearKinReactions();
    std::cout << "KinReact Read\n";
    const KrcGeometry geometry{geo_obj, geo_name};
    bool settings_read = false;
    // Reactions, terms and microbes that were reported and cannot be used.
    int unusable = 0;
    {
        std::istream& in = *file;
        trx::InputFileScope scope(file_name, in);
        std::string line;
        while (ReadKeywordLine(in, line) && !ContainsKeyword(line, "#STOP"))
        {
            // A line may open several blocks; each reads on from where the
            // one before stopped.
            if (ContainsKeyword(line, "#REACTION"))
                ReadRecord(kinreact_registry, [&](CKinReact& r) { return r.Read(in, geometry); });
            if (ContainsKeyword(line, "#KINREACTIONDATA"))
            {
                ReadRecord(kinreactdata_registry,
                           [&](CKinReactData& d) { return d.Read(in, geometry); });
                settings_read = true;
            }
            if (ContainsKeyword(line, "#BLOB_PROPERTIES"))
                ReadRecord(kinblob_registry, [&](CKinBlob& b) { return b.Read(in, geometry); });
            if (ContainsKeyword(line, "#MICROBE_PROPERTIES") &&
                !ReadRecord(microbe_registry, [&](MicrobeData& m) { return m.Read(in); }))
                ++unusable;
            trx::CheckBlockHeader(in, line, trx::MakeKnownWords(kKrcHeaders));
        }
    }
    file.reset();
    if (!settings_read)
    {
        std::cout << " No keyword #KINREACTIONDATA specified - setting defaults\n";
        ReadRecord(kinreactdata_registry,
                   [](CKinReactData& d)
                   {
                       d.SetFirstTrialStep();
                       return true;
                   });
    }
    if (!kinreact_registry.empty())
        unusable += TakeReactionsFromDatabase(base_name, geometry);
    unusable += RemoveInconsistentReactions();
    for (const CKinReact* reaction : kinreact_registry)
        unusable += reaction->input_errors;
    // The run does not go on without what the file asks for.
    if (unusable > 0)
        trx::FatalError("Error: ", file_name, ": ", unusable,
                        " reaction, term or microbe definitions cannot be used (see above)\n");
    return true;
}

void ClearKinReactions()
{
    DeleteAll(kinreact_registry);
}

void KRDelete()
{
    DeleteAll(kinreact_registry);
    DeleteAll(kinreactdata_registry);
    DeleteAll(kinblob_registry);
    DeleteAll(microbe_registry);
}
