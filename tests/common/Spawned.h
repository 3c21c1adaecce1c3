#pragma once
// A program a test starts, in a process group of its own: ended, with whatever it started, when this object
// goes (woken first, should the test have stopped it), and nothing else with it.

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class Spawned
{
public:
    // Starts `argv` with its standard input from `input` (none when empty) and its output to a pipe that
    // line() reads, or to /dev/null.
    explicit Spawned(std::vector<std::string> argv, const std::string &input = {}, bool readOutput = false)
    {
        int out[2] = {-1, -1};
        if (readOutput && pipe(out) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            setpgid(0, 0);
            const int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
            const int null = open("/dev/null", O_WRONLY);
            dup2(in, 0);
            dup2(readOutput ? out[1] : null, 1);
            dup2(null, 2);
            std::vector<char *> args;
            for (std::string &a : argv)
                args.push_back(a.data());
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        if (m_pid > 0)
            setpgid(m_pid, m_pid); // also here, so that the group exists before anything signals it
        if (readOutput) {
            close(out[1]);
            m_output = fdopen(out[0], "r");
        }
    }
    Spawned(const Spawned &) = delete;
    Spawned &operator=(const Spawned &) = delete;
    ~Spawned() { stop(); }

    pid_t pid() const { return m_pid; }
    // The next line it wrote, empty at its end.
    std::string line()
    {
        char buffer[256] = {};
        return m_output && std::fgets(buffer, sizeof buffer, m_output) ? buffer : "";
    }
    // Ends its process group and waits for it.
    void stop()
    {
        if (m_pid > 0) {
            kill(-m_pid, SIGTERM);
            kill(-m_pid, SIGCONT);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_output) {
            std::fclose(m_output);
            m_output = nullptr;
        }
    }

private:
    pid_t m_pid = -1;
    std::FILE *m_output = nullptr;
};
