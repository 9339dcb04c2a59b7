// An audio export heard sample by sample: one note of a pass, played on the built-in synth's
// sound font into a real WAV file, starts at the block nearest its time on its channel's program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/AudioExport.h"
#include "support/TempFolder.h"

namespace tarvel {
namespace {

// The 16-bit samples of a WAV file's data chunk, channels interleaved.
std::vector<std::int16_t> WavSamples(const std::vector<std::uint8_t>& file) {
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::uint32_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 |
                                   static_cast<std::uint32_t>(file[at + 7]) << 24;
        if (std::memcmp(&file[at], "data", 4) == 0) {
            std::vector<std::int16_t> samples(std::min<std::size_t>(size, file.size() - at - 8) /
                                              2);
            std::memcpy(samples.data(), &file[at + 8], samples.size() * 2);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

TEST(AudioExport, ANoteSoundsFromTheBlockNearestItsTimeOnItsChannelsProgram) {
#ifdef _WIN32
    GTEST_SKIP() << "no built-in synth in a Windows build yet";
#endif
    if (!std::filesystem::exists(SynthMidiOut::kDefaultSoundFont)) GTEST_SKIP() << "no sound font";
    testing::TempFolder folder;
    // Middle C at 500 ms of a one-second pass: frame 22050 at 44.1 kHz, which is nearer the block
    // from frame 22080 than the one from 22016.
    RenderedPass pass{};
    pass.messages = {{0, 500, 500, {0x90, 60, 100}, 3}};
    pass.lineStarts = {0, 1000};
    AudioExportSettings settings;
    settings.tailMs = 500;
    const auto exported = [&](int program) {
        pass.programs[0] = static_cast<std::uint8_t>(program);
        const std::string path = folder.Path("note" + std::to_string(program) + ".wav");
        std::string whyNot;
        EXPECT_EQ(ExportPassAsAudio(pass, path, settings, {}, whyNot), ExportOutcome::Done)
            << whyNot;
        return WavSamples(testing::ReadBytes(path));
    };
    const std::vector<std::int16_t> piano = exported(0);
    ASSERT_EQ(piano.size(), 2 * AudioExportFrames(1000, settings));
    std::size_t onset = 0;
    while (onset < piano.size() && std::abs(piano[onset]) < 64) ++onset;
    EXPECT_EQ(onset / 2 / SynthFileRenderer::kBlockFrames * SynthFileRenderer::kBlockFrames,
              22080u);
    EXPECT_NE(exported(40), piano) << "a violin sounds as a piano";
}

}  // namespace
}  // namespace tarvel
