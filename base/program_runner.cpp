#include "base/program_runner.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>

extern char** environ;

namespace trx
{
namespace
{
// posix_spawn (not fork): the child starts with a fresh image, so no
// pthread_atfork handler of the program runs in it.
class SpawnActions
{
public:
    SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnActions()
    {
        if (ok_)
            posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    bool ChangeDirectory(const std::string& directory)
    {
        return ok_ && posix_spawn_file_actions_addchdir_np(&actions_, directory.c_str()) == 0;
    }
    bool ok() const { return ok_; }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
    bool ok_ = false;
};
}  // namespace

int RunProgram(const std::vector<std::string>& argv, const std::string& working_directory)
{
    if (argv.empty() || argv[0].empty())
        return kProgramNotStarted;
    SpawnActions actions;
    if (!actions.ok())
        return kProgramNotStarted;
    std::string program = argv[0];
    const bool search_path = program.find('/') == std::string::npos;
    if (!working_directory.empty())
    {
        if (!actions.ChangeDirectory(working_directory))
            return kProgramNotStarted;
        // The child changes its directory before it starts the program: a
        // relative path names the program from here, as the caller sees it.
        std::error_code error;
        if (!search_path && std::filesystem::path(program).is_relative())
            program = std::filesystem::absolute(program, error).string();
        if (error)
            return kProgramNotStarted;
    }

    std::vector<std::string> arguments(argv);
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (std::string& a : arguments)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);

    // What this program wrote so far comes before what the child writes.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);

    pid_t pid = 0;
    const int started =
        search_path
            ? posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, pointers.data(), environ)
            : posix_spawn(&pid, program.c_str(), actions.get(), nullptr, pointers.data(), environ);
    if (started != 0)
        return kProgramNotStarted;

    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return kProgramNotStarted;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return kProgramNotStarted;
}

std::string CommandLineText(const std::vector<std::string>& argv)
{
    std::string text;
    for (std::size_t i = 0; i < argv.size(); ++i)
    {
        if (i > 0)
            text += ' ';
        text += argv[i];
    }
    return text;
}
}  // namespace trx
