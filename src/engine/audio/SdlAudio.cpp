/*
 * Opens SDL's default audio output and lets SDL pull sound from a SoundMixer. Open tries the
 * candidate drivers one by one through OpenWith until a device starts, and Close undoes whatever
 * part of that was reached. Callback runs on SDL's audio thread and shares mixer_ and channels_
 * with the opening code, so both are set before the device is unpaused and mixer_ is released only
 * after the device is closed.
 */
#include "engine/audio/SdlAudio.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/log/Log.h"

namespace engine {
namespace {

/// True when the kernel offers a sound card (ALSA and sndio, asked without one, fill stderr with errors).
bool SoundCardPresent() {
  std::error_code ec;
  // With ec, a missing /dev/snd gives an empty range instead of an exception, so the answer is
  // false.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
    if (entry.path().filename().string().rfind("pcm", 0) == 0) return true;
  return false;
}

/// The drivers to try, in SDL's order; the player's SDL_AUDIODRIVER alone when set.
std::vector<std::string> Drivers() {
  const char* chosen = std::getenv("SDL_AUDIODRIVER");
  // The empty name makes Open set no hint, which leaves SDL to read the variable itself.
  if (chosen && *chosen) return {""};
  std::vector<std::string> drivers;
  const bool card = SoundCardPresent();
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    const std::string name = SDL_GetAudioDriver(i);
    // The dummy and disk drivers would open successfully yet play nothing audible, ending the
    // search too early.
    if (name == "dummy" || name == "disk" || ((name == "alsa" || name == "sndio") && !card)) continue;
    drivers.push_back(name);
  }
  return drivers;
}

}  // namespace

SdlAudio::~SdlAudio() { Close(); }

bool SdlAudio::Open(const SoundVolumes& volumes) {
  Close();
  std::string failures;
  for (const std::string& driver : Drivers()) {
    if (!driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
    if (OpenWith(volumes)) {
      SDL_ResetHint(SDL_HINT_AUDIODRIVER);
      return true;
    }
    failures += (failures.empty() ? "" : "; ") + (driver.empty() ? std::string() : driver + ": ") + SDL_GetError();
  }
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  Log::Info("sound: no audio output (" + (failures.empty() ? std::string("no sound card") : failures) +
            "), playing without sound");
  return false;
}

bool SdlAudio::OpenWith(const SoundVolumes& volumes) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  // Set before the device is opened, so that Close also shuts the subsystem down when opening
  // fails.
  started_ = true;
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;  // about 20 ms: effects follow their events closely
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device_ == 0) {
    // Copied first because Close calls into SDL and may replace the message that Open reports.
    const std::string error = SDL_GetError();
    Close();
    SDL_SetError("%s", error.c_str());
    return false;
  }
  channels_ = have.channels > 0 ? have.channels : 1;
  // The device may choose another rate or channel count, so the mixer follows have, not want; the
  // sample format may not change, which lets Callback write floats.
  mixer_ = std::make_unique<SoundMixer>(have.freq);
  mixer_->SetVolumes(volumes);
  SoundService::SetCurrent(mixer_.get());
  SDL_PauseAudioDevice(device_, 0);  // the device starts paused until the mixer is ready
  return true;
}

void SdlAudio::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for the callback to return
    device_ = 0;
  }
  if (mixer_) {
    SoundService::SetCurrent(nullptr);
    mixer_.reset();
  }
  if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  started_ = false;
}

std::string SdlAudio::Driver() const {
  const char* name = device_ ? SDL_GetCurrentAudioDriver() : nullptr;
  return name ? name : "";
}

void SdlAudio::Callback(void* self, unsigned char* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  // One frame holds one float per channel: 8192 bytes in stereo are 8192 / 4 / 2 = 1024 frames.
  const int frames = bytes / static_cast<int>(sizeof(float)) / audio->channels_;
  if (audio->mixer_) audio->mixer_->Mix(reinterpret_cast<float*>(stream), frames, audio->channels_);
  else SDL_memset(stream, 0, static_cast<std::size_t>(bytes));
}

}  // namespace engine
