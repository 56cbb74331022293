/*
 * Starts a program with posix_spawn and sends its stdout, and normally its stderr, into pipes that
 * this process reads into strings. Drain polls both pipes and appends whatever is ready, and Reap
 * collects the exit status with or without blocking. The wait methods loop on these two. A pipe
 * closes once read reports end of file or a hard error, so Wait returns only after the child is
 * reaped and both pipes are closed. The destructor kills and reaps a child that is still running.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

void MakePipe(int ends[2]) {
    // O_CLOEXEC keeps these ends out of the child. The dup2 actions give the child stdout and
    // stderr copies without the flag.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
}

void ReadInto(int& fd, std::string& text) {
    if (fd < 0) return;
    char buffer[4096];
    const ssize_t size = read(fd, buffer, sizeof buffer);
    if (size > 0) {
        text.append(buffer, static_cast<std::size_t>(size));
    } else if (size == 0 || (errno != EAGAIN && errno != EINTR)) {
        close(fd);
        fd = -1;
    }
}

}  // namespace

TChildProcess::TChildProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& extraEnvironment, int errTo) {
    int out[2];
    int err[2];
    MakePipe(out);
    MakePipe(err);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // With errTo set, the child never gets err[1], so once the parent closes that end the err pipe
    // reads end of file at once.
    posix_spawn_file_actions_adddup2(&actions, errTo >= 0 ? errTo : err[1], STDERR_FILENO);

    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into words, which must outlive the posix_spawn call.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> settings = extraEnvironment;
    // Ahead of the inherited entries, so that they win.
    std::vector<char*> environment;
    for (std::string& setting : settings) environment.push_back(setting.data());
    for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
    environment.push_back(nullptr);
    const int failed =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write ends so that each pipe reaches end of file once every process
    // holding it has closed it.
    close(out[1]);
    close(err[1]);
    outPipe_ = out[0];
    errPipe_ = err[0];
    if (failed != 0) {
        close(outPipe_);
        close(errPipe_);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(failed));
    }
}

TChildProcess::~TChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // Reap(0) blocks until the killed child can be collected.
        Reap(0);
    }
    if (outPipe_ >= 0) close(outPipe_);
    if (errPipe_ >= 0) close(errPipe_);
}

void TChildProcess::Drain(int timeoutMs) {
    pollfd entries[2] = {{outPipe_, POLLIN, 0}, {errPipe_, POLLIN, 0}};
    // A timeout or a poll failure reads nothing.
    if (poll(entries, 2, timeoutMs) <= 0) return;
    if (entries[0].revents) ReadInto(outPipe_, out_);
    if (entries[1].revents) ReadInto(errPipe_, err_);
}

bool TChildProcess::Reap(int options) {
    if (pid_ <= 0) return true;
    // status_ keeps the wait status for Wait. Setting pid_ to -1 makes later calls return true
    // without waiting again.
    if (waitpid(pid_, &status_, options) != pid_) return false;
    pid_ = -1;
    return true;
}

bool TChildProcess::WaitForLink(const std::string& path, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    struct stat info {};
    while (lstat(path.c_str(), &info) != 0) {
        // Gives up early once the child has ended, since then it can no longer create the path.
        if (Reap(WNOHANG) || std::chrono::steady_clock::now() >= deadline) return false;
        Drain(5);
    }
    return true;
}

int TChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    return WaitWhile([deadline] { return std::chrono::steady_clock::now() < deadline; });
}

int TChildProcess::WaitWhile(const std::function<bool()>& keepWaiting) {
    bool killed = false;
    // Loops until the child is reaped and both pipes are at end of file, so output written just
    // before exit is kept.
    while (!Reap(WNOHANG) || outPipe_ >= 0 || errPipe_ >= 0) {
        // keepWaiting is asked only while the child runs and before any kill. After SIGKILL the
        // loop keeps draining until the pipes close.
        if (!killed && pid_ > 0 && !keepWaiting()) {
            kill(pid_, SIGKILL);
            killed = true;
        }
        Drain(10);
    }
    if (killed) return -1;
    // For example, a child ended by SIGKILL outside a timeout gives 128 + 9 = 137.
    if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
    return WEXITSTATUS(status_);
}

bool TChildProcess::Ended() {
    return Reap(WNOHANG);
}

bool TChildProcess::WaitForErr(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (err_.find(text) == std::string::npos) {
        if (errPipe_ < 0 || std::chrono::steady_clock::now() >= deadline) return false;
        Drain(5);
    }
    return true;
}

void TChildProcess::Terminate() {
    Signal(SIGTERM);
}

void TChildProcess::Signal(int number) {
    if (pid_ > 0) kill(pid_, number);
}
