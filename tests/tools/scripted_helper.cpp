// A stand-in helper speaking the wire protocol, for tests of the shell's side.
//
//   scripted_helper [--record FILE] [--pid-file FILE] [--script FILE] [--line TEXT]...
//
// The options may also come from the environment (PELLORA_SCRIPTED_RECORD,
// PELLORA_SCRIPTED_PID_FILE, PELLORA_SCRIPTED_SCRIPT), for a shell that starts
// it with the helper's own arguments.
// Every line read on standard input is appended to FILE (LF-terminated, flushed
// at once). The script (the file's lines, then each --line) is played on
// standard output; a line is written as it is plus LF, with \r, \n, \\ and \xHH
// decoded, except these directives:
//   @sleep MS        pause
//   @wait TEXT       wait until an input line equal to TEXT has arrived
//   @raw TEXT        write TEXT (decoded) without adding an LF
//   @exit N          end now with status N
// After the script it runs until its input ends, then exits 0 like the real helper.
// Unknown arguments (such as --hotkey-helper) are ignored.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex mutex;
std::condition_variable input_changed;
std::vector<std::string> received;
bool input_ended = false;

std::string decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char c = text[++i];
        if (c == 'r') {
            out.push_back('\r');
        } else if (c == 'n') {
            out.push_back('\n');
        } else if (c == 'x' && i + 2 < text.size()) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void write_out(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::_Exit(0);  // the shell has gone, as with the real helper
        done += static_cast<std::size_t>(n);
    }
}

void read_input(std::string record_path) {
    std::ofstream record;
    if (!record_path.empty()) record.open(record_path, std::ios::app | std::ios::binary);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (record.is_open()) {
            record << line << '\n';
            record.flush();
        }
        std::lock_guard lock(mutex);
        received.push_back(line);
        input_changed.notify_all();
    }
    std::lock_guard lock(mutex);
    input_ended = true;
    input_changed.notify_all();
}

void play(const std::string& step) {
    if (step.rfind("@sleep ", 0) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(step.substr(7))));
    } else if (step.rfind("@wait ", 0) == 0) {
        const std::string want = step.substr(6);
        std::unique_lock lock(mutex);
        std::size_t seen = 0;
        input_changed.wait(lock, [&] {
            for (; seen < received.size(); ++seen) {
                if (received[seen] == want) return true;
            }
            return input_ended;
        });
        if (input_ended && seen >= received.size()) std::_Exit(0);
        received.erase(received.begin(), received.begin() + static_cast<long>(seen) + 1);
    } else if (step.rfind("@raw ", 0) == 0) {
        write_out(decode(step.substr(5)));
    } else if (step.rfind("@exit ", 0) == 0) {
        std::_Exit(std::stoi(step.substr(6)));
    } else {
        write_out(decode(step) + "\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string record_path;
    std::string pid_path;
    std::vector<std::string> script;
    auto load_script = [&script](const char* path) {
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);) script.push_back(line);
    };
    if (const char* v = std::getenv("PELLORA_SCRIPTED_RECORD")) record_path = v;
    if (const char* v = std::getenv("PELLORA_SCRIPTED_PID_FILE")) pid_path = v;
    if (const char* v = std::getenv("PELLORA_SCRIPTED_SCRIPT")) load_script(v);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--record" && i + 1 < argc) {
            record_path = argv[++i];
        } else if (arg == "--pid-file" && i + 1 < argc) {
            pid_path = argv[++i];
        } else if (arg == "--script" && i + 1 < argc) {
            load_script(argv[++i]);
        } else if (arg == "--line" && i + 1 < argc) {
            script.emplace_back(argv[++i]);
        }
    }
    if (!pid_path.empty()) {
        // Written whole under a temporary name, so a reader never sees half a number.
        const std::string tmp = pid_path + ".tmp";
        std::ofstream(tmp) << ::getpid() << '\n';
        std::rename(tmp.c_str(), pid_path.c_str());
    }
    std::thread(read_input, record_path).detach();
    for (const auto& step : script) play(step);
    std::unique_lock lock(mutex);
    input_changed.wait(lock, [] { return input_ended; });
    return 0;
}
