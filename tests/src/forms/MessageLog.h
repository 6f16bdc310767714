#pragma once
// Records every message shown by code ("kind/code", in order) while it lives.
#include <string>
#include <vector>

#include "src/server/Brokers.h"

class TMessageLog {
public:
    TMessageLog() {
        previous_ = TBrokers::SetMessageObserver(
            [this](const std::string& kind, const std::string& code) { Codes.push_back(kind + "/" + code); });
    }
    ~TMessageLog() { TBrokers::SetMessageObserver(previous_); }
    TMessageLog(const TMessageLog&) = delete;
    TMessageLog& operator=(const TMessageLog&) = delete;
    std::vector<std::string> Codes;

private:
    TBrokers::TMessageObserver previous_;
};
