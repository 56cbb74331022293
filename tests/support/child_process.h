#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// A program run as a child process, its output captured. The child is killed (by its own
// id) and reaped when this object goes, if it has not ended by then.
class TChildProcess {
  public:
    // extraEnvironment holds NAME=value entries added to this process's environment. With
    // errTo, the child's stderr goes to that descriptor (a terminal, say) instead of Err.
    TChildProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& extraEnvironment = {}, int errTo = -1);
    virtual ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // The path appears (a link, say). False when it has not appeared within the timeout or
    // the child has ended first.
    bool WaitForLink(const std::string& path, std::chrono::milliseconds timeout);
    // The text has appeared in what the child wrote to stderr.
    bool WaitForErr(const std::string& text, std::chrono::milliseconds timeout);
    // The exit code; -1 when the child had to be killed at the timeout, 128 + n when a
    // signal n ended it.
    int Wait(std::chrono::milliseconds timeout);
    // As Wait, for as long as keepWaiting() holds (while what the child talks to makes
    // progress, say): -1 when it stopped holding first and the child was killed.
    int WaitWhile(const std::function<bool()>& keepWaiting);
    // Whether the child has ended (its exit code is kept for Wait).
    bool Ended();
    // Asks the child to stop (SIGTERM), as a closing terminal would.
    void Terminate();
    void Signal(int number);  // SIGINT is Ctrl-C

    const std::string& Out() const { return out_; }
    const std::string& Err() const { return err_; }

  private:
    void Drain(int timeoutMs);
    bool Reap(int options);

    pid_t pid_ = -1;
    int status_ = 0;
    int outPipe_ = -1;
    int errPipe_ = -1;
    std::string out_;
    std::string err_;
};
