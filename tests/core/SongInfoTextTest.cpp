// What "tarvel --info" prints of a song: its texts as UTF-8 with later lines under the values, its
// tempo, length and loop, the patterns placed and each channel that plays with its program.
#include <gtest/gtest.h>

#include <cstring>

#include "document/SongInfoText.h"
#include "engine/OfflineRender.h"
#include "song/SongOps.h"

namespace tarvel {
namespace {

TEST(SongInfo, NamesASongsTextsTempoLengthPatternsAndChannels) {
    Song song;
    MakeNewSong(song);
    std::strcpy(song.header.author, "Ren\xE9");  // Latin-1
    std::strcpy(song.header.comments, "one\r\ntwo\tthree\x7F");
    song.lineDuration = 100;
    song.sequence[0][0] = {0x1A, 0, 0};
    song.sequence[3][11] = {0x02, 0, 0};
    song.sequence[6][0] = {0x1A, 0, 0};
    song.channelProgram[11] = 8;
    std::strcpy(song.patchNames[8], "Celesta");
    RenderedPass pass;
    std::string whyNot;
    ASSERT_TRUE(RenderSongPass(song, 8, pass, whyNot)) << whyNot;
    EXPECT_EQ(SongInfoText(song, 2, 8, pass),
              "Composer:  Ren\xC3\xA9\n"
              "Band:      \n"
              "Date:      \n"
              "Comments:  one\n"
              "           two three \n"
              "Tempo:     150 BPM (100 ms a line)\n"
              "Length:    8 rows, 00:00:800 (800 ms) from row 0 to the loop end; loop rows 2 to 7\n"
              "Patterns:  2 placed in the sequencer: 02 1A\n"
              "Channels:  2 with patterns placed\n"
              "   1  program 001: Acoustic Grand\n"
              "  12  program 009: Celesta\n");
}

}  // namespace
}  // namespace tarvel
