// A switch raised for one command and lowered on every way out of it.
#pragma once

namespace halvora {

class SwitchFor {
public:
    explicit SwitchFor(bool& flag) : flag_(flag) { flag_ = true; }
    ~SwitchFor() { flag_ = false; }
    SwitchFor(const SwitchFor&) = delete;
    SwitchFor& operator=(const SwitchFor&) = delete;

private:
    bool& flag_;
};

}  // namespace halvora
