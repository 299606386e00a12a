#pragma once
// Benchmark work run in a child process: the child starts with no memory of its own, as a program
// does, so every page the work fills is new, and its peak memory is its own. That holds only while
// the parent has not itself done such work: memory the parent freed stays in its heap, and a child
// that takes it over pays a copy of every page it writes there, which is slower than a new page.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <type_traits>

namespace trx::bench
{
// Runs `run` in a child process with its standard output and error discarded and hands back what
// it returns (a trivially copyable value) through a pipe; `usage`, when given, gets the child's
// resource use. False when the child fails (an exception, no result).
template <class Result, class Run>
bool RunInChild(Run run, Result& result, rusage* usage = nullptr)
{
    static_assert(std::is_trivially_copyable_v<Result>);
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        bool ok = false;
        Result r{};
        try
        {
            r = run();
            ok = true;
        }
        catch (...)
        {
        }
        const bool written = ok && write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    const ssize_t got = read(fds[0], &result, sizeof result);
    close(fds[0]);
    int status = 0;
    rusage own{};
    wait4(pid, &status, 0, usage != nullptr ? usage : &own);
    return got == static_cast<ssize_t>(sizeof result) && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The figures `run` returns from a child process, with the child's peak resident memory in their
// peak_rss_mb; a failed child leaves their `ok` false.
template <class Figures, class Run>
Figures FiguresInChild(Run run)
{
    Figures f{};
    rusage usage{};
    if (!RunInChild(run, f, &usage))
        f.ok = false;
    f.peak_rss_mb = usage.ru_maxrss / 1024.0;
    return f;
}

// Seconds of one call of `work` (which returns them) in a child process; -1 when it fails.
template <class Work>
double SecondsInChild(Work work)
{
    double s = -1.0;
    return RunInChild<double>(work, s) ? s : -1.0;
}
}  // namespace trx::bench
