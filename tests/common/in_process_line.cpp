// in_process_line.h: the far side held in memory.
#include "in_process_line.h"

#include <utility>

#include "pc/core/cpu.h"

namespace kit {

// Passes bytes between the test and the UART through two buffers under one mutex: push queues each
// byte for receive to hand over singly, while send collects what take_sent removes whole. The loss
// state, the flags and the recorded settings stay outside the mutex. push releases the lock before
// waking the processor, so a poll that follows at once need not wait for it.
void InProcessLine::push(const std::vector<uint8_t>& bytes, uint8_t errors) {
    {
        std::lock_guard lock(mutex_);
        for (uint8_t byte : bytes) incoming_.push_back({byte, errors});
    }
    pc::cpu::attention();
}

size_t InProcessLine::waiting() {
    std::lock_guard lock(mutex_);
    return incoming_.size();
}

std::vector<uint8_t> InProcessLine::take_sent() {
    std::lock_guard lock(mutex_);
    return std::exchange(sent_, {});
}

bool InProcessLine::send(uint8_t byte) {
    // Tested before refusing: a line that is both lost and refusing still reports the byte as
    // taken.
    if (lost_) return true;
    if (refusing) return false;
    std::lock_guard lock(mutex_);
    sent_.push_back(byte);
    return true;
}

std::optional<pc::chips::SerialLine::Received> InProcessLine::receive() {
    std::lock_guard lock(mutex_);
    if (incoming_.empty()) return std::nullopt;
    const Received received = incoming_.front();
    incoming_.pop_front();
    return received;
}

void InProcessLine::set_format(const pc::chips::LineSettings& new_settings) {
    settings = new_settings;
    ++format_changes;
}

void InProcessLine::set_modem_control(bool new_dtr, bool new_rts) {
    dtr = new_dtr;
    rts = new_rts;
}

bool InProcessLine::come_back() {
    if (!lost_) return true;
    ++asked_back;
    if (comes_back) lost_.reset();
    return !lost_;
}

void InProcessLine::lose(int error) {
    lost_ = error;
    pc::cpu::attention();
}

}  // namespace kit
