#pragma once
// The engine's uniform 32-bit random source. Game code calls engine::random();
// tests seed it or queue scripted values to make a run predictable.
#include <cstdint>
#include <deque>
#include <random>
#include <utility>

namespace engine {

class Random {
public:
    explicit Random(uint32_t seed = 1) : gen_(seed) {}

    void seed(uint32_t s) {
        gen_.seed(s);
        scripted_.clear();
    }
    // Values handed out before the generator is asked again (tests).
    void script(std::initializer_list<uint32_t> values) { scripted_.insert(scripted_.end(), values); }
    void scriptOne(uint32_t v) { scripted_.push_back(v); }
    size_t scriptedLeft() const { return scripted_.size(); }

    uint32_t next() {
        if (!scripted_.empty()) {
            const uint32_t v = scripted_.front();
            scripted_.pop_front();
            return v;
        }
        return static_cast<uint32_t>(gen_());
    }

private:
    std::mt19937 gen_;
    std::deque<uint32_t> scripted_;
};

// Where engine::random() draws from; installed by the engine's context like
// the log's source (see log.hpp).
using RandomSource = Random& (*)();
void setRandomSource(RandomSource source);
Random& currentRandom();

// Draws from currentRandom().
uint32_t random();

// Uniform Fisher-Yates shuffle driven by engine::random(): for i from n-1 down
// to 1 it draws once and swaps element i with element (r mod (i+1)).
template <class It>
void shuffle(It first, It last) {
    const auto n = last - first;
    for (auto i = n - 1; i > 0; --i) {
        const auto j = static_cast<decltype(i)>(random() % static_cast<uint32_t>(i + 1));
        std::swap(first[i], first[j]);
    }
}

}  // namespace engine
