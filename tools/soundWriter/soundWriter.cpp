// Writes the default aircraft's sounds as 16-bit mono PCM ".wav" files, synthesised here:
//   pittsEngine.wav  a loopable drone of a small four-stroke engine (firing pulses with their
//                    harmonics and a little exhaust noise), one whole number of cycles long;
//   pittsWind.wav    loopable filtered noise, the rush of air past the airframe;
//   pittsImpact.wav  a short low thump with a crack of noise, decaying in 300 ms;
//   kestrelRotor.wav the helicopter's loopable blade slap over the whine of its motor;
//   otterMotor.wav   the boat's loopable electric whine with the hiss of the water;
// and the weather's sound into the program's sounds folder:
//   wind_sound.wav   loopable rushing wind: deep filtered noise that swells and eases twice in
//                    its four seconds, with a fainter hiss above it;
//   variometer_tone.wav  the variometer's loopable tone: a soft square-ish 700 Hz note, a whole
//                    number of cycles long (the variometer sets its pitch and beeps it);
//   balloon_pop.wav  a competition balloon bursting: a sharp burst of bright noise with a short
//                    low knock under it, gone within 150 ms;
//   wake_sound.wav   the loopable wash of a hull through water: a bright hiss over a low rush
//                    that laps four times a second, two seconds long.
// Usage: soundWriter <aircraft folder> <sounds folder>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int rate = 22050;
constexpr double pi = 3.14159265358979;

// A small fixed-seed generator, so that every build writes the same bytes.
uint32_t state = 12345;
double noise() {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
}

void putU32(std::vector<uint8_t>& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}
void putU16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

bool writeWav(const std::string& path, const std::vector<double>& samples) {
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    putU32(b, uint32_t(36 + samples.size() * 2));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putU32(b, 16);
    putU16(b, 1);
    putU16(b, 1);
    putU32(b, rate);
    putU32(b, rate * 2);
    putU16(b, 2);
    putU16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    putU32(b, uint32_t(samples.size() * 2));
    for (double s : samples) {
        double c = std::max(-1.0, std::min(1.0, s));
        putU16(b, uint16_t(int16_t(std::lround(c * 32000))));
    }
    std::string temporary = path + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::vector<double> engine() {
    // 50 firing pulses a second (3000 rpm, one pulse a turn): 441 samples a cycle, 40 cycles.
    const int period = 441, cycles = 40;
    std::vector<double> out(size_t(period * cycles));
    double low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double phase = double(i % period) / period;
        double pulse = std::exp(-phase * 9.0) * std::sin(2 * pi * phase * 3.0);
        double hum = 0.35 * std::sin(2 * pi * phase) + 0.2 * std::sin(4 * pi * phase) + 0.1 * std::sin(8 * pi * phase);
        low += (noise() - low) * 0.2;
        out[i] = 0.55 * pulse + 0.35 * hum + 0.08 * low;
    }
    return out;
}

std::vector<double> wind() {
    // One second of low-passed noise, cross-faded end into start so that it loops smoothly.
    const int n = rate, fade = rate / 10;
    std::vector<double> raw(size_t(n + fade));
    double a = 0, b = 0;
    for (double& s : raw) {
        a += (noise() - a) * 0.08;
        b += (a - b) * 0.3;
        s = b * 2.5;
    }
    std::vector<double> out(raw.begin(), raw.begin() + n);
    for (int i = 0; i < fade; ++i) {
        double w = double(i) / fade;
        out[size_t(i)] = raw[size_t(i)] * w + raw[size_t(n + i)] * (1 - w);
    }
    return out;
}

// A loop of n samples from raw (n + fade long): its tail beyond n is faded into its start, so
// that the loop's end meets its beginning.
std::vector<double> crossFaded(const std::vector<double>& raw, int n, int fade) {
    std::vector<double> out(raw.begin(), raw.begin() + n);
    for (int i = 0; i < fade; ++i) {
        double w = double(i) / fade;
        out[size_t(i)] = raw[size_t(i)] * w + raw[size_t(n + i)] * (1 - w);
    }
    return out;
}

std::vector<double> outdoorWind() {
    // Four seconds; the swell has a period of two, so the loop's ends meet at the same level,
    // and the noise is cross-faded end into start.
    const int n = rate * 4, fade = rate / 5;
    std::vector<double> raw(size_t(n + fade));
    double a = 0, b = 0, h = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        double t = double(i) / rate;
        double swell = 0.65 + 0.35 * std::sin(2 * pi * t / 2.0);
        double white = noise();
        a += (white - a) * 0.03;
        b += (a - b) * 0.1;
        h += (white - h) * 0.5;
        raw[i] = swell * (b * 6.0 + 0.05 * (white - h));
    }
    return crossFaded(raw, n, fade);
}

std::vector<double> waterWake() {
    // Two seconds, a whole number of laps, the noise cross-faded end into start as the wind's.
    const int n = rate * 2, fade = rate / 5;
    std::vector<double> raw(size_t(n + fade));
    double low = 0, band = 0, previous = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        double t = double(i) / rate;
        double lap = 0.7 + 0.3 * std::sin(2 * pi * 4.0 * t);
        double white = noise();
        low += (white - low) * 0.05;
        band += ((white - previous) - band) * 0.3;
        previous = white;
        raw[i] = lap * (1.8 * low + 0.35 * band);
    }
    return crossFaded(raw, n, fade);
}

std::vector<double> impact() {
    const int n = int(rate * 0.3);
    std::vector<double> out(static_cast<size_t>(n));
    double low = 0;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / rate;
        double frequency = 55 + 60 * std::exp(-t * 30);
        double thump = std::sin(2 * pi * frequency * t) * std::exp(-t * 14);
        low += (noise() - low) * 0.5;
        double crack = low * std::exp(-t * 60);
        out[size_t(i)] = 0.9 * thump + 0.5 * crack;
    }
    return out;
}

std::vector<double> variometerTone() {
    // 2205 samples (0.1 s) hold exactly 70 cycles of 700 Hz, so the loop has no seam.
    const int n = rate / 10;
    std::vector<double> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double phase = 2 * pi * 700.0 * double(i) / rate;
        out[size_t(i)] = 0.5 * (std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5);
    }
    return out;
}

// A loop of a whole number of periods: a tone of the given period (samples) with harmonics,
// under low-passed noise; slap > 0 adds a blade's beat of that many samples a period.
std::vector<double> motorLoop(int period, int cycles, double slap, double noiseLevel) {
    std::vector<double> out(size_t(period * cycles));
    double low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double phase = double(i % period) / period;
        double tone = 0.4 * std::sin(2 * pi * phase * 8) + 0.2 * std::sin(2 * pi * phase * 16);
        double beat = slap > 0 ? std::exp(-phase * slap) * std::sin(2 * pi * phase * 2) : 0;
        low += (noise() - low) * 0.15;
        out[i] = 0.6 * beat + 0.3 * tone + noiseLevel * low;
    }
    return out;
}

}  // namespace

std::vector<double> balloonPop() {
    const int n = int(rate * 0.15);
    std::vector<double> out(static_cast<size_t>(n));
    double previous = 0;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / rate;
        double white = noise();
        double bright = white - previous;  // the difference of noise leans to the high end
        previous = white;
        double knock = std::sin(2 * pi * 180 * t) * std::exp(-t * 60);
        out[size_t(i)] = std::max(-1.0, std::min(1.0, 0.7 * bright * std::exp(-t * 45) + 0.4 * knock));
    }
    return out;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundWriter <aircraft folder> <sounds folder>\n");
        return 2;
    }
    std::string folder = argv[1], sounds = argv[2];
    bool ok = writeWav(folder + "/pittsEngine.wav", engine()) && writeWav(folder + "/pittsWind.wav", wind()) &&
              writeWav(folder + "/pittsImpact.wav", impact()) && writeWav(sounds + "/wind_sound.wav", outdoorWind()) &&
              writeWav(sounds + "/variometer_tone.wav", variometerTone()) &&
              writeWav(sounds + "/balloon_pop.wav", balloonPop()) && writeWav(sounds + "/wake_sound.wav", waterWake()) &&
              writeWav(folder + "/kestrelRotor.wav", motorLoop(882, 30, 6.0, 0.3)) &&
              writeWav(folder + "/otterMotor.wav", motorLoop(147, 150, 0, 0.5));
    if (!ok) std::fprintf(stderr, "soundWriter: could not write the sounds into %s and %s\n", folder.c_str(), sounds.c_str());
    return ok ? 0 : 1;
}
