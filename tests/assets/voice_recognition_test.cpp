// The spoken lines through a speech recogniser standing in for a listener
// (pocketsphinx with its US English model, 16 kHz mono, no dither): a line it
// cannot make out is one a child will struggle with too. The measure is the
// word error rate over all lines (substituted, dropped and added words over
// the words said).
#include <gtest/gtest.h>
#include <pocketsphinx.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sound_files.hpp"

namespace {

constexpr int kRate = 16000;
// Inclusive: at 0.20, one wrong word in five still passes.
constexpr double kMaxWordErrorRate = 0.20;

// Lower case words of letters and apostrophes; spellings the recogniser's
// dictionary holds twice for one pronunciation count as one word.
std::vector<std::string> words(const std::string& text) {
    static const std::map<std::string, std::string> sameWord = {{"colour", "color"}};
    std::vector<std::string> out;
    std::string w;
    // Ends the word being built. An empty one is skipped, so runs of spaces and punctuation add
    // nothing to the list.
    auto flush = [&] {
        if (w.empty()) return;
        const auto it = sameWord.find(w);
        out.push_back(it == sameWord.end() ? w : it->second);
        w.clear();
    };
    for (char c : text) {
        // std::isalpha and std::tolower are undefined for negative values, which a plain char may
        // hold for bytes above 127.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u) || c == '\'') {
            w += static_cast<char>(std::tolower(u));
        } else {
            flush();
        }
    }
    // Text may end in a letter, with no separator to close its last word.
    flush();
    return out;
}

// Substitutions, deletions and insertions turning `said` into `heard`.
size_t wordErrors(const std::vector<std::string>& said, const std::vector<std::string>& heard) {
    // One row of the edit distance table: after round i, row[j] is the least number of errors
    // between the first i words said and the first j heard. It starts at j, since with nothing
    // said each heard word is an addition.
    std::vector<size_t> row(heard.size() + 1);
    for (size_t j = 0; j <= heard.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= said.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= heard.size(); ++j) {
            const size_t up = row[j];
            // A dropped word comes from above, an added one from the left, a match or substitution
            // from the diagonal, kept in a variable because its cell is already overwritten. For
            // "very good" heard as "good" the row goes {0, 1}, {1, 1}, {2, 1}: one error.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (said[i - 1] == heard[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[heard.size()];
}

TEST(WordErrors, CountsSubstitutionsDropsAndAdditions) {
    struct Case {
        const char* said;
        const char* heard;
        size_t errors;
    } cases[] = {
        {"Pick a colour!", "pick a color", 0},
        {"Thank you!", "thank you you", 1},
        {"Very good!", "good", 1},
        {"Let's take care of mommy!", "let's take care of money", 1},
        {"Wow!", "", 1},
        {"", "well", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(wordErrors(words(c.said), words(c.heard)), c.errors) << c.said;
}

class VoiceRecognition : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(sound_files::openMixer(kRate, error)) << error;
    }
    static void TearDownTestSuite() { sound_files::closeMixer(); }
};

TEST_F(VoiceRecognition, TheSpokenLinesAreUnderstood) {
    const std::string model = TW_SPHINX_MODEL_DIR;
    // -samprate has to agree with kRate, the rate decode converts to.
    cmd_ln_t* config =
        cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", (model + "/en-us").c_str(), "-lm",
                    (model + "/en-us.lm.bin").c_str(), "-dict", (model + "/cmudict-en-us.dict").c_str(),
                    "-samprate", "16000", "-dither", "no", "-logfn", "/dev/null", nullptr);
    ASSERT_NE(config, nullptr);
    ps_decoder_t* decoder = ps_init(config);
    ASSERT_NE(decoder, nullptr);

    const auto lines = sound_files::voiceLines();
    ASSERT_FALSE(lines.empty());
    size_t errors = 0, said = 0;
    std::ostringstream report;
    for (const auto& line : lines) {
        std::string error;
        const auto samples = sound_files::decode(sound_files::packPath(line.file), error);
        ASSERT_FALSE(samples.empty()) << error;
        std::vector<int16_t> pcm(samples.size());
        // Undoes decode's division by 32768; the clamp keeps a sample of +1.0, which would become
        // 32768, within 16 bits.
        for (size_t i = 0; i < samples.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::clamp(std::lround(samples[i] * 32768.0), -32768L, 32767L));
        ps_start_utt(decoder);
        // Each line is an utterance of its own, passed whole in one call, as the last argument
        // says.
        ps_process_raw(decoder, pcm.data(), pcm.size(), FALSE, TRUE);
        ps_end_utt(decoder);
        int32 score = 0;
        const char* hypothesis = ps_get_hyp(decoder, &score);
        // No hypothesis comes back as null; taken as empty text, it counts every word of the line
        // as dropped.
        const std::string heard = hypothesis ? hypothesis : "";
        const auto reference = words(line.words);
        const size_t e = wordErrors(reference, words(heard));
        errors += e;
        said += reference.size();
        char row[96];
        std::snprintf(row, sizeof row, "%2zu/%2zu  %-24s ", e, reference.size(), line.file.c_str());
        report << row << "heard \"" << heard << "\"\n";
    }
    ps_free(decoder);
    cmd_ln_free_r(config);

    // Errors are pooled, so long lines weigh more: one error in a one-word line and none in a
    // nine-word line make 0.1, not 0.5.
    const double rate = static_cast<double>(errors) / static_cast<double>(said);
    report << "word error rate " << std::round(rate * 1000) / 10 << " % (" << errors << " of " << said
           << ")\n";
    std::printf("%s", report.str().c_str());
    EXPECT_LE(rate, kMaxWordErrorRate) << report.str();
}

}  // namespace
