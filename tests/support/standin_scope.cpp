#include "tests/support/standin_scope.h"

#include <cstdlib>
#include <fstream>

namespace trx::test
{
namespace
{
// Keeps an unset variable distinct from an empty one, so that Restore can unset it again.
std::optional<std::string> Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

void Restore(const char* name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}
}  // namespace

StandInScope::StandInScope(const std::filesystem::path& folder)
    : folder_(std::filesystem::absolute(folder)),
      old_path_(Environment("PATH")),
      old_folder_(Environment(standin::kFolderVariable))
{
    std::string path = TRX_STANDIN_BIN_DIR;
    if (old_path_ && !old_path_->empty())
        path += ":" + *old_path_;
    setenv("PATH", path.c_str(), 1);
    setenv(standin::kFolderVariable, folder_.c_str(), 1);
}

StandInScope::~StandInScope()
{
    Restore("PATH", old_path_);
    Restore(standin::kFolderVariable, old_folder_);
}

std::filesystem::path StandInScope::Program(const std::string& name)
{
    return std::filesystem::path(TRX_STANDIN_BIN_DIR) / name;
}

void StandInScope::Control(const std::string& name, const std::string& text) const
{
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // program starts.
    std::ofstream(standin::ControlPath(folder_, name)) << text;
}

std::vector<standin::Call> StandInScope::Calls(const std::string& name) const
{
    return standin::ReadLog(standin::LogPath(folder_, name));
}
}  // namespace trx::test
