// One program of an app in the quit tests, run under the names of the programs it
// stands for: says "<name> ready" once it runs, "<name> term" when SIGTERM asks it to
// quit, and ends then; until then it waits. Run as "logger" it passes on what it reads
// and ends once what it reads from has ended.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string name;

void write(std::string_view text)
{
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
}

void say(const char* what)
{
    write(name + " " + what + "\n");
}

void quit(int)
{
    say("term");
    ::_exit(0);
}

} // namespace

int main(int, char** argv)
{
    const char* slash = std::strrchr(argv[0], '/');
    name = slash ? slash + 1 : argv[0];
    std::signal(SIGTERM, quit);
    say("ready");
    if (name == "logger") {
        char chunk[512];
        for (ssize_t n; (n = ::read(STDIN_FILENO, chunk, sizeof chunk)) > 0;)
            write(std::string_view(chunk, static_cast<std::size_t>(n)));
        return 0;
    }
    for (;;)
        ::pause();
}
