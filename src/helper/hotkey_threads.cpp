#include "helper/hotkey_threads.hpp"

namespace pellora::helper {

void run_action_thread(Receiver<HotkeyAction> actions, JobQueue& jobs, Sender<std::string> lines) {
    while (auto action = actions.recv()) {
        if (std::holds_alternative<ActionScan>(*action)) {
            jobs.post(ScanRequest{wire::ScanSource::hotkey});
        } else if (const auto* tally = std::get_if<ActionTally>(&*action)) {
            lines.send(wire::encode_helper_msg(wire::Tally{tally->action}));
        } else {
            lines.send(wire::encode_helper_msg(wire::Cycle{}));
        }
    }
}

void run_chord_thread(Receiver<wire::ChordEvent> chords, Sender<std::string> lines) {
    while (auto event = chords.recv()) lines.send(wire::format_chord_event(*event));
}

}  // namespace pellora::helper
