// Child program for the child-process tests. Usage:
//   quelvar_test_child exit CODE         exits with CODE
//   quelvar_test_child sleep MS          sleeps MS milliseconds, exits with 0
//   quelvar_test_child write FILE ARG... writes each ARG on a line of FILE, exits with 0
//   quelvar_test_child crash             dies of SIGABRT
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "exit") == 0)
        return std::atoi(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "sleep") == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "write") == 0) {
        std::ofstream out(argv[2], std::ios::binary);
        for (int i = 3; i < argc; ++i)
            out << argv[i] << '\n';
        return out ? 0 : 1;
    }
    if (argc >= 2 && std::strcmp(argv[1], "crash") == 0) {
        std::raise(SIGABRT);
        return 0;
    }
    return 100;
}
