// MIDI songs: reading a standard MIDI file into timed messages, and what
// the player sends to a stand-in port as the clock runs, starts from a
// time, changes its volume and stops.
#include <gtest/gtest.h>
#include "../movie_internal.h"
#include <stdio.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

typedef std::vector<BYTE> Bytes;

// A port that keeps what it is sent; a system exclusive message is kept as
// 0xF0000000 plus its length.
struct Recorder : KemMidiPort {
    std::vector<DWORD> sent;
    void Send(DWORD message) override { sent.push_back(message); }
    void SendLong(const BYTE* data, DWORD size) override
    {
        EXPECT_EQ(0xF0, data[0]);
        EXPECT_EQ(0xF7, data[size - 1]);
        sent.push_back(0xF0000000u | size);
    }
};

DWORD Msg(BYTE status, BYTE a, BYTE b = 0)
{
    return status | ((DWORD)a << 8) | ((DWORD)b << 16);
}

// The channel volume of all sixteen channels, as a start or a volume change sends it.
std::vector<DWORD> Volumes(const BYTE (&v)[16])
{
    std::vector<DWORD> out;
    for (int c = 0; c < 16; ++c)
        out.push_back(Msg((BYTE)(0xB0 | c), 7, v[c]));
    return out;
}

// What Stop sends after the note offs: sustain off and all notes off everywhere.
std::vector<DWORD> Silence()
{
    std::vector<DWORD> out;
    for (int c = 0; c < 16; ++c) {
        out.push_back(Msg((BYTE)(0xB0 | c), 64, 0));
        out.push_back(Msg((BYTE)(0xB0 | c), 123, 0));
    }
    return out;
}

std::vector<DWORD> Join(std::vector<DWORD> a, const std::vector<DWORD>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A format 0 song of 100 ticks a quarter: a second a quarter (10 ms a tick)
// until tick 100, half a second a quarter after it.
//   0 s    GM on (system exclusive), program 5, volume 80, pan 32, note 60 on
//   0.5 s  note 60 off (a note on of velocity 0, running status), pitch bend
//   1.0 s  tempo change, program 7
//   1.1 s  note 64 on, channel 2
//   1.2 s  note 64 off, end of track
Bytes Song()
{
    Bytes t = {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7,
               0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,
               0x00, 0xC0, 0x05,
               0x00, 0xB0, 0x07, 0x50,
               0x00, 0x0A, 0x20,                      // running status
               0x00, 0x90, 0x3C, 0x64,
               0x32, 0x3C, 0x00,                      // running status, velocity 0
               0x00, 0xE0, 0x00, 0x50,
               0x32, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
               0x00, 0xC0, 0x07,
               0x14, 0x91, 0x40, 0x70,
               0x14, 0x81, 0x40, 0x00,
               0x00, 0xFF, 0x2F, 0x00};
    Bytes f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 100, 'M', 'T', 'r', 'k', 0, 0, 0, (BYTE)t.size()};
    for (BYTE c : t)
        f.push_back(c);
    return f;
}

KemBytes View(const Bytes& b)
{
    KemBytes v;
    v.data = b.data();
    v.size = b.size();
    return v;
}

TEST(MovieMidi, SongsAreTimedThroughTheTempoMap)
{
    // Format 0 with running status, two tempos and a system exclusive message.
    Bytes song = Song();
    KemMidiSong s;
    ASSERT_EQ(KEMMOVIE_OK, KemReadMidiSong(View(song), &s));
    const struct {
        ULONGLONG us;
        DWORD message;
    } want[] = {
        {0, 0},      {0, Msg(0xC0, 5)},          {0, Msg(0xB0, 7, 80)},    {0, Msg(0xB0, 10, 32)},
        {0, Msg(0x90, 60, 100)}, {500000, Msg(0x90, 60, 0)}, {500000, Msg(0xE0, 0, 0x50)},
        {1000000, Msg(0xC0, 7)}, {1100000, Msg(0x91, 64, 0x70)}, {1200000, Msg(0x81, 64, 0)},
    };
    ASSERT_EQ(std::size(want), s.events.size());
    for (size_t i = 0; i < s.events.size(); ++i) {
        EXPECT_EQ(want[i].us, s.events[i].us) << i;
        EXPECT_EQ(want[i].message, s.events[i].message) << i;
    }
    EXPECT_EQ(6u, s.events[0].sysexSize);
    EXPECT_EQ(1200000u, s.lengthUs);

    // Format 1: the tempo track and the note track merged (the fixture:
    // 120 beats a minute for two quarters, then 240).
    std::ifstream in("fixtures\\kemmovie_movies\\tempo.mid", std::ios::binary);
    Bytes mid((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(KEMMOVIE_OK, KemReadMidiSong(View(mid), &s));
    const ULONGLONG times[] = {0, 500000, 500000, 1000000, 1000000, 1250000, 1250000, 1500000};
    ASSERT_EQ(std::size(times), s.events.size());
    for (size_t i = 0; i < s.events.size(); ++i)
        EXPECT_EQ(times[i], s.events[i].us) << i;
    EXPECT_EQ(1500000u, s.lengthUs);

    // Not a song; a song whose division is 0.
    Bytes bad = song;
    bad[0] = 'X';
    EXPECT_EQ(KEMMOVIE_NOT_A_MOVIE, KemReadMidiSong(View(bad), &s));
    bad = song;
    bad[12] = bad[13] = 0;
    EXPECT_EQ(KEMMOVIE_BAD_DATA, KemReadMidiSong(View(bad), &s));
}

TEST(MovieMidi, PlayerSendsWhatIsDueAndSilencesOnStop)
{
    Bytes song = Song();
    KemMidiSong s;
    ASSERT_EQ(KEMMOVIE_OK, KemReadMidiSong(View(song), &s));
    Recorder port;
    KemMidiPlayer p(&s, &port);
    BYTE full[16], half[16];
    memset(full, 100, 16);
    memset(half, 50, 16);

    // From the start: every channel's volume (100 until the song says), then
    // what is due at 0, the song's own volume scaled; nothing before its time.
    p.Start(0);
    EXPECT_EQ(Volumes(full), port.sent);
    port.sent.clear();
    p.Advance(499999);
    EXPECT_EQ((std::vector<DWORD>{0xF0000006u, Msg(0xC0, 5), Msg(0xB0, 7, 80), Msg(0xB0, 10, 32),
                                  Msg(0x90, 60, 100)}),
              port.sent);
    port.sent.clear();
    p.Advance(499999);
    EXPECT_TRUE(port.sent.empty());
    p.Advance(1100000);
    EXPECT_EQ((std::vector<DWORD>{Msg(0x90, 60, 0), Msg(0xE0, 0, 0x50), Msg(0xC0, 7), Msg(0x91, 64, 0x70)}),
              port.sent);
    port.sent.clear();

    // Half the volume while it plays: every channel's volume at once.
    p.SetVolume(128);
    half[0] = 40;
    EXPECT_EQ(Volumes(half), port.sent);
    port.sent.clear();

    // Stop: the sounding note ends, then sustain and all notes off on every
    // channel; a second stop sends nothing.
    p.Stop();
    EXPECT_EQ(Join({Msg(0x80 | 1, 64, 0)}, Silence()), port.sent);
    port.sent.clear();
    p.Stop();
    p.Advance(2000000);
    EXPECT_TRUE(port.sent.empty());
    EXPECT_FALSE(p.Running());

    // Going to 1.05 s: the system exclusive message, then each channel as the
    // song has it there (last program, controllers, bend, volume at half);
    // no note begun before is struck. What comes at 1.1 s follows.
    p.Start(1050000);
    std::vector<DWORD> want = {0xF0000006u, Msg(0xC0, 7), Msg(0xB0, 10, 32), Msg(0xE0, 0, 0x50)};
    want = Join(want, Volumes(half));
    EXPECT_EQ(want, port.sent);
    port.sent.clear();
    p.Advance(1150000);
    EXPECT_EQ(std::vector<DWORD>{Msg(0x91, 64, 0x70)}, port.sent);
    port.sent.clear();

    // Starting again while playing silences first.
    p.Start(1200000);
    ASSERT_GE(port.sent.size(), 1u);
    EXPECT_EQ(Msg(0x80 | 1, 64, 0), port.sent[0]);
    p.Advance(1200000);
    p.Stop();
}

// The runner plays the song on a thread of its own while this thread only
// sleeps: at twice the speed, every event goes out no sooner than its time
// over the rate and soon after it; after Stop nothing more comes.
TEST(MovieMidi, RunnerKeepsTimeWithoutTheWindowsThread)
{
    struct Timed : KemMidiPort {
        LARGE_INTEGER start;
        std::vector<std::pair<DWORD, double>> sent;     // message, ms after the start
        void Send(DWORD message) override
        {
            LARGE_INTEGER c, f;
            QueryPerformanceCounter(&c);
            QueryPerformanceFrequency(&f);
            sent.push_back({message, (double)(c.QuadPart - start.QuadPart) * 1000 / (double)f.QuadPart});
        }
        void SendLong(const BYTE*, DWORD) override { Send(0); }
    };
    Bytes song = Song();
    KemMidiSong s;
    ASSERT_EQ(KEMMOVIE_OK, KemReadMidiSong(View(song), &s));
    Timed port;
    KemMidiPlayer player(&s, &port);
    {
        KemMidiRunner runner(&player);
        QueryPerformanceCounter(&port.start);
        runner.Start(0, 2.0);
        Sleep(900);
        runner.Stop();
        size_t n = port.sent.size();
        Sleep(50);
        EXPECT_EQ(n, port.sent.size());
    }
    // The song's events in order, each at its time at twice the speed.
    size_t at = 16;     // after the volumes a start sends
    ASSERT_GE(port.sent.size(), at + s.events.size());
    double late = 0;
    for (const KemMidiEvent& e : s.events) {
        SCOPED_TRACE(e.us);
        if (e.message && (e.message & 0xF0) == 0xB0 && ((e.message >> 8) & 0x7F) == 7)
            ++at;       // the song's volume goes out scaled
        else
            EXPECT_EQ(e.message, port.sent[at++].first);
        double due = e.us / 2000.0, when = port.sent[at - 1].second;
        EXPECT_GE(when, due - 1);
        EXPECT_LE(when, due + 100);
        late = std::max(late, when - due);
    }
    printf("MIDI events at most %.1f ms after their time\n", late);
    EXPECT_FALSE(player.Running());
}

} // namespace

namespace {

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The song a written movie plays, as the toolbox reads the file.
KemMidiSong SongOf(const std::string& path)
{
    Bytes file = ReadFile(path);
    KemMovieRec m;
    m.bytes = View(file);
    KemMidiSong song;
    EXPECT_EQ(KEMMOVIE_OK, KemReadMovie(&m)) << path;
    EXPECT_EQ(KEMMOVIE_OK, KemMovieSong(&m, &song)) << path;
    return song;
}

// (time in ms, message) of the events, system exclusive as 0.
std::vector<std::pair<ULONGLONG, DWORD>> Timed(const KemMidiSong& s, bool notesOnly)
{
    std::vector<std::pair<ULONGLONG, DWORD>> out;
    for (const KemMidiEvent& e : s.events)
        if (!notesOnly || ((e.message & 0xF0) == 0x90 && (e.message >> 16)))
            out.push_back({e.us / 1000, e.message});
    return out;
}

} // namespace

TEST(MovieMidi, SongsAreEditedAndWrittenAsMusicTracks)
{
    KemMovieInitialize();
    const std::string dir = "fixtures\\kemmovie_written\\";
    CreateDirectoryA("fixtures", nullptr);
    CreateDirectoryA(dir.c_str(), nullptr);
    Bytes a = Song();
    {
        std::ofstream f(dir + "song.mid", std::ios::binary);
        f.write((const char*)a.data(), (std::streamsize)a.size());
    }
    // Songs of 1.2 s (A) and 1.5 s (B) one after the other, each a track of
    // its own, repeated until 6 s and cut there: A at 0, 2.7 and 5.4 s, B at
    // 1.2 and 3.9 s.
    const std::string songs[2] = {dir + "song.mid", "fixtures\\kemmovie_movies\\tempo.mid"};
    KemMovie m = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovie(600, &m));
    KemTimeValue start = 0;
    for (const std::string& path : songs) {
        KemMovie src = nullptr;
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile(path.c_str(), &src)) << path;
        KemMovieInfo mi = {};
        KemTrackInfo ti = {};
        ASSERT_EQ(KEMMOVIE_OK, KemGetMovieInfo(src, &mi));
        ASSERT_EQ(KEMMOVIE_OK, KemGetTrackInfo(src, 1, &ti));
        ASSERT_EQ(KEM_MEDIA_MUSIC, ti.mediaType);
        LONG t = 0;
        KemTimeValue media = 0;
        ASSERT_EQ(KEMMOVIE_OK, KemNewMovieTrack(m, 0, 0, 0x100, &t));
        ASSERT_EQ(KEMMOVIE_OK, KemNewTrackMedia(m, t, KEM_MEDIA_MUSIC, ti.timeScale));
        ASSERT_EQ(KEMMOVIE_OK, KemInsertTrackSegment(src, 1, 0, mi.duration, m, t, start));
        ASSERT_EQ(KEMMOVIE_OK, KemGetMediaInfo(m, t, &media, nullptr));
        for (KemTimeValue at = start + 1620; at < 3600; at += 1620)
            ASSERT_EQ(KEMMOVIE_OK, KemInsertMediaIntoTrack(m, t, at, 0, media, KEM_FIXED_ONE));
        start += mi.duration;
        KemDisposeMovie(src);
    }
    ASSERT_EQ(KEMMOVIE_OK, KemDeleteMovieSegment(m, 3600, 100000));
    KemMovieInfo mi = {};
    ASSERT_EQ(KEMMOVIE_OK, KemGetMovieInfo(m, &mi));
    EXPECT_EQ(3600, mi.duration);
    ASSERT_EQ(KEMMOVIE_OK, KemFlattenMovie(m, (dir + "songs6.mov").c_str(), KEM_FLATTEN_HEADER_FIRST));
    KemDisposeMovie(m);

    KemMidiSong s = SongOf(dir + "songs6.mov");
    const std::vector<std::pair<ULONGLONG, DWORD>> notes = {
        {0, Msg(0x90, 60, 100)},    {1100, Msg(0x91, 64, 0x70)}, {1200, Msg(0x90, 60, 100)},
        {1700, Msg(0x90, 61, 100)}, {2200, Msg(0x90, 62, 100)},  {2450, Msg(0x90, 63, 100)},
        {2700, Msg(0x90, 60, 100)}, {3800, Msg(0x91, 64, 0x70)}, {3900, Msg(0x90, 60, 100)},
        {4400, Msg(0x90, 61, 100)}, {4900, Msg(0x90, 62, 100)},  {5150, Msg(0x90, 63, 100)},
        {5400, Msg(0x90, 60, 100)},
    };
    EXPECT_EQ(notes, Timed(s, true));
    EXPECT_EQ(6000000u, s.lengthUs);
    EXPECT_LT(s.events.back().us, 6000000u);           // A's last program change falls after the end
    EXPECT_EQ(Msg(0x90, 60, 0), Timed(s, false)[Timed(s, false).size() - 2].second);   // A's note ended at 5.9 s

    // A selection from inside a song starts with its channels as the song
    // has them there; a note still sounding at its end is ended there.
    KemMovie song = nullptr, part = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((dir + "song.mid").c_str(), &song));
    ASSERT_EQ(KEMMOVIE_OK, KemCopyMovieSelection(song, 600, 90, &part));     // 1.0 to 1.15 s
    ASSERT_EQ(KEMMOVIE_OK, KemFlattenMovie(part, (dir + "songpart.mov").c_str(), 0));
    KemDisposeMovie(part);
    KemDisposeMovie(song);
    const std::vector<std::pair<ULONGLONG, DWORD>> want = {
        {0, 0},   {0, Msg(0xC0, 5)}, {0, Msg(0xB0, 7, 80)}, {0, Msg(0xB0, 10, 32)}, {0, Msg(0xE0, 0, 0x50)},
        {0, Msg(0xC0, 7)}, {100, Msg(0x91, 64, 0x70)}, {150, Msg(0x81, 64, 0)},
    };
    s = SongOf(dir + "songpart.mov");
    EXPECT_EQ(want, Timed(s, false));
    EXPECT_EQ(150000u, s.lengthUs);
    KemMovieTerminate();
}
