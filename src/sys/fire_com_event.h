// FireComEvent: the event target of a node object. The parser's progress
// monitor calls progress() with two context values and a whole percent; the
// node object fires ParsePercentDone with the percent.
#pragma once

#include <cstdint>

class FireComEvent {
  public:
    virtual ~FireComEvent() = default;
    virtual void progress(int32_t context1, int32_t context2, int32_t percent) = 0;
};
