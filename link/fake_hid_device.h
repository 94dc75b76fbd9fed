// A scripted HID device for tests: set IDs and strings, see every report sent, queue the answers
// of get-feature requests, and make transfers fail or throw.
#pragma once

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/command_frame.h"
#include "link/hid_device.h"
#include "link/identity.h"

namespace vantrel {

class FakeHidDevice : public HidDevice {
  public:
    FakeHidDevice(std::string maker, std::string productName)
        : manufacturer(std::move(maker)), product(std::move(productName)) {}

    std::uint16_t vendorId() const override { return vendor; }
    std::uint16_t productId() const override { return productIdValue; }
    std::string manufacturerString() override { return manufacturer; }
    std::string productString() override { return product; }
    bool openChannel() override {
        ++opens;
        channelOpen = opens <= refuseOpenAfter ? opensOk : false;
        return channelOpen;
    }
    void closeChannel() override {
        ++closes;
        channelOpen = false;
        if (throwOnClose) {
            throw std::runtime_error("close failed");
        }
    }
    bool sendFeatureReport(const HidFeatureReport& report) override {
        if (throwOnTransfer) {
            throw std::runtime_error("transfer failed");
        }
        sent.push_back(report);
        return !failTransfers;
    }
    bool getFeatureReport(HidFeatureReport& report) override {
        ++gets;
        if (throwOnTransfer) {
            throw std::runtime_error("transfer failed");
        }
        if (failTransfers) {
            report[3] = 0x55;  // a failing transfer may leave garbage behind
            return false;
        }
        CommandFrame answer = answers.empty() ? lastAnswer : answers.front();
        if (answers.empty() && echoSent && !sent.empty()) {
            std::copy(sent.back().begin() + 1, sent.back().end(), answer.begin());
        }
        if (!answers.empty()) {
            answers.pop_front();
        }
        lastAnswer = answer;
        report[0] = 0;
        std::copy(answer.begin(), answer.end(), report.begin() + 1);
        return true;
    }

    // The frames (bytes 1..8) of every report sent.
    std::vector<CommandFrame> sentFrames() const {
        std::vector<CommandFrame> frames;
        for (const HidFeatureReport& r : sent) {
            CommandFrame f{};
            std::copy(r.begin() + 1, r.end(), f.begin());
            frames.push_back(f);
        }
        return frames;
    }

    std::uint16_t vendor = kInstrumentVendorId;
    std::uint16_t productIdValue = kInstrumentProductId;
    std::string manufacturer;
    std::string product;
    bool opensOk = true;
    int refuseOpenAfter = 1 << 30;
    bool channelOpen = false;
    bool failTransfers = false;
    bool throwOnTransfer = false;
    bool throwOnClose = false;
    // With no answer queued, a get answers the frame last sent (as an instrument answers a
    // command it does not know).
    bool echoSent = false;
    int opens = 0, closes = 0, gets = 0;
    std::vector<HidFeatureReport> sent;
    std::deque<CommandFrame> answers;
    CommandFrame lastAnswer{};
};

}  // namespace vantrel
