#pragma once
// The two threads that turn the chord machine's output into lines and scan jobs.
#include <string>

#include "helper/channel.hpp"
#include "helper/jobs.hpp"

namespace pellora::helper {

void run_action_thread(Receiver<HotkeyAction> actions, JobQueue& jobs, Sender<std::string> lines);
void run_chord_thread(Receiver<wire::ChordEvent> chords, Sender<std::string> lines);

}  // namespace pellora::helper
