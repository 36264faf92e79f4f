// What the controller plays besides pictures: decoded sound at any play
// rate, and MIDI songs sent to the system's MIDI output as the clock runs.
#include "movie_internal.h"
#include <mmsystem.h>
#include <math.h>
#include <string.h>

namespace {

// The resampling kernel: sin(pi u) / (pi u) under a Blackman window that
// ends at the eighth zero, tabulated for u from 0 to 8.
const int kZeros = 8;
const int kSteps = 1024;       // table entries a unit

struct Kernel {
    // A lookup reads an entry and its right neighbour. The last one inside the window uses entries
    // 8191 and 8192, so the table has to reach past 8191.
    float table[kZeros * kSteps + 2];
    Kernel()
    {
        const double pi = 3.14159265358979323846;
        for (int i = 0; i <= kZeros * kSteps + 1; ++i) {
            double u = (double)i / kSteps;
            // Zero and the whole numbers are set exactly, which avoids 0/0 and the rounding
            // residue of sin. At step 1 on a whole position, each frame therefore comes through
            // unchanged.
            double sinc = i == 0 ? 1 : (i % kSteps == 0) ? 0 : sin(pi * u) / (pi * u);
            double w = u >= kZeros ? 0 : 0.42 + 0.5 * cos(pi * u / kZeros) + 0.08 * cos(2 * pi * u / kZeros);
            table[i] = (float)(sinc * w);
        }
    }
    double operator()(double u) const
    {
        // The kernel is symmetric, so the sign is dropped. A u of -1.5 becomes table position
        // 1536, and positions between entries are interpolated linearly.
        u = fabs(u) * kSteps;
        if (u >= kZeros * kSteps)
            return 0;
        int i = (int)u;
        double f = u - i;
        return table[i] + (table[i + 1] - table[i]) * f;
    }
};

const Kernel& TheKernel()
{
    // Built on first use and shared from then on; the language guards the initialisation when
    // several threads arrive together.
    static const Kernel k;
    return k;
}

} // namespace

// Returns the number of frames written, not samples, so out needs room for n times the channel
// count. Fewer than n means that the sound ran out in the direction of play. The position is kept
// between calls, so the next call carries on seamlessly.
size_t KemRateReader::Read(short* out, size_t n)
{
    if (!pcm || !pcm->channels || step == 0)
        return 0;
    const Kernel& kernel = TheKernel();
    const size_t ch = pcm->channels;
    const size_t frames = pcm->samples.size() / ch;
    const short* s = pcm->samples.data();
    // The cutoff, as a part of the sound's own band: all of it up to rate
    // 1, the band the rate leaves above it (at most 16 times narrower).
    const double cutoff = fabs(step) <= 1 ? 1 : fabs(step) > 16 ? 1.0 / 16 : 1 / fabs(step);
    // Narrowing the band widens the kernel in source frames: step 2 gives a cutoff of 0.5 and a
    // reach of 16 frames each way, where step 1 reaches 8. The limit of 1/16 keeps the reach at
    // 128 at most.
    const double reach = kZeros / cutoff;
    std::vector<double> sum(ch);
    size_t done = 0;
    for (; done < n; ++done) {
        // Forwards a frame shows the sound where the clock stands; backwards
        // one frame before it, as the sound reversed would be read forwards
        // (read back from its end, every frame comes once).
        double x = step > 0 ? position : position - 1;
        if (x < 0 || x >= (double)frames)
            break;
        // Takes only frames strictly inside the window, as its ends weigh nothing: x of 10 with a
        // reach of 8 gives frames 3 to 17.
        LONGLONG lo = (LONGLONG)floor(x - reach) + 1, hi = (LONGLONG)ceil(x + reach) - 1;
        if (lo < 0)
            lo = 0;
        if (hi > (LONGLONG)frames - 1)
            hi = (LONGLONG)frames - 1;
        double weights = 0;
        sum.assign(ch, 0);
        for (LONGLONG j = lo; j <= hi; ++j) {
            double w = kernel(((double)j - x) * cutoff);
            if (w == 0)
                continue;
            weights += w;
            const short* f = s + (size_t)j * ch;
            for (size_t c = 0; c < ch; ++c)
                sum[c] += w * f[c];
        }
        for (size_t c = 0; c < ch; ++c) {
            // Dividing by the sum of the weights keeps the level even where the window hangs over
            // an end of the sound, and where a lower cutoff brings in more frames.
            long v = weights > 0 ? lrint(sum[c] / weights) : 0;
            // A volume of 256 is full and 128 is half. The clamp is needed because the kernel's
            // negative lobes can overshoot the 16-bit range near loud peaks.
            v = v * volume / 256;
            out[done * ch + c] = (short)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
        }
        position += step;
    }
    return done;
}

// ---------------------------------------------------------------------------
// Wave output

namespace {

// Each buffer number has its own header, and the device reads the samples straight from the
// caller's memory. That memory must therefore stay put until Done reports true or the port is
// destroyed.
class WaveOut : public KemWavePort {
public:
    explicit WaveOut(HWAVEOUT h) : h_(h), headers_(KemSoundFeeder::kBuffers) {}
    ~WaveOut() override
    {
        // The reset makes the device give back every buffer; without it, unpreparing and closing
        // would fail while sound is still queued.
        waveOutReset(h_);
        for (WAVEHDR& w : headers_)
            if (w.dwFlags & WHDR_PREPARED)
                waveOutUnprepareHeader(h_, &w, sizeof(w));
        waveOutClose(h_);
    }
    bool Queue(size_t buffer, const short* data, size_t bytes) override
    {
        if (buffer >= headers_.size())
            return false;       // the headers never move while the device holds them
        WAVEHDR& w = headers_[buffer];
        // The earlier use has to be unprepared before the header is cleared, as clearing wipes the
        // flag that records it.
        if (w.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(h_, &w, sizeof(w));
        w = WAVEHDR{};
        w.lpData = (LPSTR)data;
        w.dwBufferLength = (DWORD)bytes;
        if (waveOutPrepareHeader(h_, &w, sizeof(w)) != MMSYSERR_NOERROR)
            return false;
        if (waveOutWrite(h_, &w, sizeof(w)) == MMSYSERR_NOERROR)
            return true;
        // Leaves the slot unprepared, so Done counts it as free again.
        waveOutUnprepareHeader(h_, &w, sizeof(w));
        return false;
    }
    bool Done(size_t buffer) override
    {
        // A slot that was never queued counts as done, as does a number out of range.
        return buffer >= headers_.size() || !(headers_[buffer].dwFlags & WHDR_PREPARED) ||
               (headers_[buffer].dwFlags & WHDR_DONE);
    }

private:
    HWAVEOUT h_;
    std::vector<WAVEHDR> headers_;
};

} // namespace

// The caller owns the port. Null means that the format is empty or no device would take it.
KemWavePort* KemOpenWaveOut(DWORD rate, WORD channels)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = 16;
    // Two bytes a sample: stereo at 44100 gives blocks of 4 bytes and 176400 bytes a second.
    f.nBlockAlign = (WORD)(f.nChannels * 2);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    HWAVEOUT h = nullptr;
    if (!channels || !rate || waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
        return nullptr;
    return new WaveOut(h);
}

// Each buffer holds about an eighth of a second, 5513 frames at 44100; the added 1 keeps it from
// being empty at very low rates. Only the pointer to the sound is kept, so the sound must outlive
// the feeder.
KemSoundFeeder::KemSoundFeeder(const KemPcm* pcm, double position, double step, int volume)
    : frames_(pcm->rate / 8 + 1), buffers_(kBuffers), queued_(kBuffers, false)
{
    reader_.pcm = pcm;
    reader_.position = position;
    reader_.step = step;
    reader_.volume = volume;
    for (std::vector<short>& b : buffers_)
        b.resize(frames_ * (pcm->channels ? pcm->channels : 1));
}

// Meant to be called again and again while sound plays: each call refills the buffers the device
// has finished with. The device plays in the order of writing, so any free slot can take the next
// stretch.
void KemSoundFeeder::Feed(KemWavePort* port)
{
    const size_t ch = reader_.pcm->channels;
    for (size_t i = 0; i < kBuffers && !finished_; ++i) {
        if (queued_[i] && !port->Done(i))
            continue;
        size_t n = reader_.Read(buffers_[i].data(), frames_);
        // A short read means the end of the sound. What was read is still queued, and later calls
        // then do nothing.
        if (n < frames_)
            finished_ = true;
        queued_[i] = n && port->Queue(i, buffers_[i].data(), n * ch * 2);
    }
}

// ---------------------------------------------------------------------------
// MIDI

namespace {

class MidiOut : public KemMidiPort {
public:
    explicit MidiOut(HMIDIOUT h) : h_(h) {}
    ~MidiOut() override
    {
        // Silences notes that are still sounding before the handle goes.
        midiOutReset(h_);
        midiOutClose(h_);
    }
    void Send(DWORD message) override { midiOutShortMsg(h_, message); }
    void SendLong(const BYTE* data, DWORD size) override
    {
        // Sent synchronously from a copy: the header waits until the device is done.
        std::vector<BYTE> copy(data, data + size);
        MIDIHDR h{};
        h.lpData = (LPSTR)copy.data();
        h.dwBufferLength = size;
        if (midiOutPrepareHeader(h_, &h, sizeof(h)) != MMSYSERR_NOERROR)
            return;
        // Blocks the calling thread for up to 200 sleeps. Under KemMidiRunner that happens with
        // the lock held, so its Start, Stop and SetVolume wait too.
        if (midiOutLongMsg(h_, &h, sizeof(h)) == MMSYSERR_NOERROR)
            for (int i = 0; i < 200 && !(h.dwFlags & MHDR_DONE); ++i)
                Sleep(1);
        midiOutUnprepareHeader(h_, &h, sizeof(h));
    }

private:
    HMIDIOUT h_;
};

const BYTE kController = 0xB0;
const BYTE kChannelVolume = 7;
const BYTE kSustain = 64;
const BYTE kAllNotesOff = 123;

DWORD Message(BYTE status, BYTE a, BYTE b)
{
    // The status goes in the low byte: volume 100 on channel 1 packs to 0x6407B1.
    return status | ((DWORD)a << 8) | ((DWORD)b << 16);
}

} // namespace

KemMidiPort* KemOpenMidiOut()
{
    HMIDIOUT h = nullptr;
    // When the mapper cannot be opened, the first device is tried directly.
    if (midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        h = nullptr;
        if (midiOutGetNumDevs() == 0 || midiOutOpen(&h, 0, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
            return nullptr;
    }
    return new MidiOut(h);
}

void KemMidiPlayer::SendVolume(int channel)
{
    // Scales the song's own volume by the player's: 100 at a player volume of 128 is sent as 50.
    port_->Send(Message((BYTE)(kController | channel), kChannelVolume,
                        (BYTE)(channelVolume_[channel] * volume_ / 256)));
}

void KemMidiPlayer::Send(const KemMidiEvent& e)
{
    // A message of 0 marks a system exclusive event, whose bytes lie in the song's sysex store.
    if (!e.message) {
        // The sum is made in 64 bits so that it cannot wrap; a range outside the store is dropped.
        if ((ULONGLONG)e.sysexAt + e.sysexSize <= song_->sysex.size())
            port_->SendLong(song_->sysex.data() + e.sysexAt, e.sysexSize);
        return;
    }
    BYTE status = (BYTE)e.message, kind = status & 0xF0, channel = status & 0x0F;
    BYTE a = (BYTE)(e.message >> 8), b = (BYTE)(e.message >> 16);
    // The song's volume changes are remembered and not passed on as they are, so that the player's
    // volume applies to them and can change later.
    if (kind == kController && a == kChannelVolume) {
        channelVolume_[channel] = b;
        SendVolume(channel);
        return;
    }
    // A note-on with velocity 0 is a note-off, so it clears the mark. Stop relies on these marks
    // to know which notes to end.
    if (kind == 0x90 || kind == 0x80)
        sounding_[channel][a] = kind == 0x90 && b > 0;
    port_->Send(e.message);
}

// Starts anywhere in the song by gathering what earlier events left in force and sending only the
// result. Earlier notes are not replayed, and events exactly at us are left for Advance.
void KemMidiPlayer::Start(ULONGLONG us)
{
    if (running_)
        Stop();
    // Channels for which the song sets no volume before this point play at 100.
    memset(channelVolume_, 100, sizeof(channelVolume_));
    // The state of each channel at the start time: the last program, bend,
    // pressure and value of each controller before it.
    int program[16], bend[16], pressure[16], control[16][128];
    for (int c = 0; c < 16; ++c) {
        // -1 means not seen; stored messages fill only the low three bytes, so they are never
        // negative.
        program[c] = bend[c] = pressure[c] = -1;
        for (int k = 0; k < 128; ++k)
            control[c][k] = -1;
    }
    const std::vector<KemMidiEvent>& ev = song_->events;
    size_t i = 0;
    for (; i < ev.size() && ev[i].us < us; ++i) {
        const KemMidiEvent& e = ev[i];
        if (!e.message) {
            // Sent at once, ahead of the channel state, so a message that resets the device does
            // not undo that state.
            Send(e);
            continue;
        }
        BYTE kind = e.message & 0xF0, c = e.message & 0x0F;
        BYTE a = (BYTE)(e.message >> 8);
        if (kind == 0xC0)
            program[c] = (int)e.message;
        else if (kind == 0xE0)
            bend[c] = (int)e.message;
        else if (kind == 0xD0)
            pressure[c] = (int)e.message;
        else if (kind == kController && a == kChannelVolume)
            channelVolume_[c] = (BYTE)(e.message >> 16);
        else if (kind == kController && a < 120)
            control[c][a] = (int)e.message;     // not the channel mode messages
    }
    for (int c = 0; c < 16; ++c) {
        if (program[c] >= 0)
            port_->Send((DWORD)program[c]);
        for (int k = 0; k < 128; ++k)
            if (control[c][k] >= 0)
                port_->Send((DWORD)control[c][k]);
        if (bend[c] >= 0)
            port_->Send((DWORD)bend[c]);
        if (pressure[c] >= 0)
            port_->Send((DWORD)pressure[c]);
        SendVolume(c);
    }
    next_ = i;
    running_ = true;
}

// Sends everything due up to and including us. The place in the song only moves forward; going
// back takes a new Start.
void KemMidiPlayer::Advance(ULONGLONG us)
{
    if (!running_)
        return;
    const std::vector<KemMidiEvent>& ev = song_->events;
    while (next_ < ev.size() && ev[next_].us <= us)
        Send(ev[next_++]);
}

void KemMidiPlayer::Stop()
{
    if (!running_)
        return;
    running_ = false;
    for (int c = 0; c < 16; ++c)
        for (int k = 0; k < 128; ++k)
            if (sounding_[c][k]) {
                port_->Send(Message((BYTE)(0x80 | c), (BYTE)k, 0));
                sounding_[c][k] = false;
            }
    // The pedal is released because notes it holds would ring on after their note-off.
    for (int c = 0; c < 16; ++c) {
        port_->Send(Message((BYTE)(kController | c), kSustain, 0));
        port_->Send(Message((BYTE)(kController | c), kAllNotesOff, 0));
    }
}

// While stopped the value is only stored; the next Start sends it to every channel.
void KemMidiPlayer::SetVolume(int volume)
{
    volume_ = volume < 0 ? 0 : volume > 256 ? 256 : volume;
    if (running_)
        for (int c = 0; c < 16; ++c)
            SendVolume(c);
}

// ---------------------------------------------------------------------------
// The player's own thread

KemMidiRunner::KemMidiRunner(KemMidiPlayer* player) : player_(player)
{
    // The lock and the event must exist before the thread, which uses both as soon as it runs.
    InitializeCriticalSection(&lock_);
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    thread_ = wake_ ? CreateThread(nullptr, 0, Run, this, 0, nullptr) : nullptr;
}

KemMidiRunner::~KemMidiRunner()
{
    Stop();
    // The thread may be in an endless wait, so it is told to quit, woken and waited for before the
    // lock and event it uses are destroyed.
    EnterCriticalSection(&lock_);
    quit_ = true;
    LeaveCriticalSection(&lock_);
    if (thread_) {
        SetEvent(wake_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    if (wake_)
        CloseHandle(wake_);
    DeleteCriticalSection(&lock_);
}

void KemMidiRunner::Start(ULONGLONG us, double rate)
{
    LARGE_INTEGER c;
    // The clock is read before the lock is taken, so time spent catching up on the song's state
    // counts as played and the music does not lag.
    QueryPerformanceCounter(&c);
    EnterCriticalSection(&lock_);
    player_->Start(us);
    // Plays the events exactly at the start time without waiting for the thread.
    player_->Advance(us);
    us0_ = us;
    count0_ = c.QuadPart;
    rate_ = rate;
    running_ = thread_ != nullptr;
    LeaveCriticalSection(&lock_);
    SetEvent(wake_);
}

void KemMidiRunner::Stop()
{
    // Both steps share one hold of the lock, so the thread cannot start a note after the notes
    // were ended.
    EnterCriticalSection(&lock_);
    running_ = false;
    player_->Stop();
    LeaveCriticalSection(&lock_);
}

void KemMidiRunner::SetVolume(int volume)
{
    EnterCriticalSection(&lock_);
    player_->SetVolume(volume);
    LeaveCriticalSection(&lock_);
}

DWORD WINAPI KemMidiRunner::Run(void* self)
{
    KemMidiRunner* r = (KemMidiRunner*)self;
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    for (;;) {
        EnterCriticalSection(&r->lock_);
        bool quit = r->quit_, running = r->running_;
        if (running && !quit) {
            LARGE_INTEGER c;
            QueryPerformanceCounter(&c);
            // Measured from the start each time, so errors do not add up. One second at rate 2
            // gives 2000000 microseconds of song.
            double us = (double)(c.QuadPart - r->count0_) * 1e6 / (double)f.QuadPart * r->rate_;
            r->player_->Advance(r->us0_ + (ULONGLONG)us);
        }
        LeaveCriticalSection(&r->lock_);
        if (quit)
            return 0;
        // Looks again about every 2 ms while playing and otherwise sleeps until Start or the
        // destructor signals. A signal that arrives just before the wait is kept by the event, so
        // it is not lost.
        WaitForSingleObject(r->wake_, running ? 2 : INFINITE);
    }
}
