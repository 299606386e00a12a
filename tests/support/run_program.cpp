/*
 * Starts a program as a child process, waits for it and returns its exit code and output. Standard
 * streams go through files in a temporary directory rather than pipes, so the parent need not feed
 * or drain them while the child runs. Model fixtures are copied separately, before a run that
 * needs them.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/capture.h"

extern char** environ;

namespace trx::test
{
ProgramResult RunTrx(const std::vector<std::string>& args, const std::string& input,
                     const std::filesystem::path& workdir)
{
    return RunProgram(TRX_EXECUTABLE, args, input, workdir);
}

ProgramResult RunProgram(const std::string& executable, const std::vector<std::string>& args,
                         const std::string& input, const std::filesystem::path& workdir)
{
    // Kept apart from workdir, so the stream files don't mix with what the program writes there.
    // It is removed on return, so the output must be read before that.
    TempDir io;
    const std::filesystem::path in_path = io.Write("stdin.txt", input);
    const std::filesystem::path out_path = io.path() / "stdout.txt";
    const std::filesystem::path err_path = io.path() / "stderr.txt";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Actions run in the order added: the stream files are opened before the child changes
    // directory.
    posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());

    std::vector<std::string> argv_text;
    argv_text.push_back(executable);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into argv_text, so it must be complete by now; a later push_back could
    // reallocate and leave them dangling. The list ends with a null pointer, as posix_spawn
    // requires.
    for (std::string& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("cannot start " + executable);

    int status = 0;
    waitpid(pid, &status, 0);
    ProgramResult result;
    // WEXITSTATUS has meaning only after a normal exit; a child killed by a signal keeps -1.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(out_path);
    result.err = ReadFile(err_path);
    return result;
}

void CopyModel(const std::string& model, const std::filesystem::path& target)
{
    std::filesystem::create_directories(target);
    // Files already in target are overwritten if the model has the same name, and others stay.
    std::filesystem::copy(std::filesystem::path(TRX_MODELS_DIR) / model, target,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
}
}  // namespace trx::test
