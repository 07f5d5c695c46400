// Writes the program's ten event sounds into <folder>: short tunes as 16-bit mono wave files at
// 22,050 samples a second, each a few notes with a soft start and end.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Both the sample counts in render and the header fields in writeWave come from this one value, so
// a change keeps pitch, length and playback speed in step.
constexpr int Rate = 22050;

struct Note {
    double hz;   // 0 is a rest
    double secs;
};

struct Sound {
    const char *file;
    std::vector<Note> notes;
};

// Wave files store numbers low byte first, whatever the machine's own order. A negative sample
// goes out in two's complement: -2 becomes FE FF.
void put16(std::vector<unsigned char> &out, int v)
{
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}

void put32(std::vector<unsigned char> &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
}

std::vector<std::int16_t> render(const std::vector<Note> &notes)
{
    const double pi = 3.14159265358979323846;
    std::vector<std::int16_t> samples;
    for (const Note &n : notes) {
        // The fraction of a sample is dropped: a rest of 0.03 s is 661.5 samples and gives 661.
        // Because i stays below this count, t stays below n.secs and the fade-out never turns
        // negative.
        const int count = static_cast<int>(n.secs * Rate);
        for (int i = 0; i < count; ++i) {
            const double t = double(i) / Rate;
            // 10 ms in and 30 ms out keep the notes from clicking.
            const double envelope = std::fmin(1.0, std::fmin(t / 0.01, (n.secs - t) / 0.03));
            // The factor 0.35 keeps the peak near 11,468 of 32,767, so the conversion to 16 bits
            // cannot overflow. A rest still pushes its zeros, since silence takes up time too.
            const double v = n.hz > 0 ? std::sin(2 * pi * n.hz * t) * 0.35 * envelope : 0.0;
            samples.push_back(static_cast<std::int16_t>(v * 32767));
        }
    }
    return samples;
}

bool writeWave(const std::string &path, const std::vector<std::int16_t> &samples)
{
    std::vector<unsigned char> out;
    // Two bytes a sample; this size is written twice, once inside the RIFF size and once in the
    // data chunk.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows this field: 4 bytes for "WAVE", 8 + 16 for the format
    // chunk and 8 for the data chunk's head make 36.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);        // PCM
    put16(out, 1);        // mono
    put32(out, Rate);
    put32(out, Rate * 2); // bytes a second
    put16(out, 2);        // bytes a frame
    put16(out, 16);       // bits a sample
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (std::int16_t s : samples)
        put16(out, s);
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose stands first so that the file is closed even after a short write; its own result
    // counts because buffered bytes may fail only then.
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const double C5 = 523.25, D5 = 587.33, E5 = 659.25, G5 = 783.99, A5 = 880.0, C6 = 1046.5, G4 = 392.0, E4 = 329.63;
    const std::vector<Sound> sounds = {
        {"Normal_Startup.wav", {{C5, 0.12}, {E5, 0.12}, {G5, 0.2}}},
        {"Normal_CashReg.wav", {{A5, 0.06}, {0, 0.03}, {A5, 0.06}, {C6, 0.15}}},
        {"Normal_Reminder.wav", {{E5, 0.15}, {C5, 0.15}, {E5, 0.15}, {C5, 0.15}}},
        {"Normal_WinSwitch.wav", {{G5, 0.04}, {0, 0.02}, {G5, 0.04}}},
        {"Normal_ShutDown.wav", {{G5, 0.12}, {E5, 0.12}, {C5, 0.25}}},
        {"Cool_Startup.wav", {{G4, 0.1}, {C5, 0.1}, {E5, 0.1}, {G5, 0.2}}},
        {"Cool_CashReg.wav", {{C6, 0.05}, {0, 0.05}, {C6, 0.05}}},
        {"Cool_Reminder.wav", {{A5, 0.1}, {E5, 0.2}}},
        {"Cool_WinSwitch.wav", {{D5, 0.05}, {G4, 0.08}}},
        {"Cool_ShutDown.wav", {{E5, 0.15}, {C5, 0.15}, {G4, 0.15}, {E4, 0.3}}},
    };
    // Stops at the first file that fails and leaves the earlier ones in place. The folder must
    // exist, as fopen does not create it.
    for (const Sound &s : sounds)
        if (!writeWave(std::string(argv[1]) + "/" + s.file, render(s.notes))) {
            std::fprintf(stderr, "cannot write %s\n", s.file);
            return 1;
        }
    return 0;
}
