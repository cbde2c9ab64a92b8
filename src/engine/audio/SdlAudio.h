// The sound output: SDL's audio device fed by the game's mixer. Without a sound card the game
// plays silently (one info line), never fails.
#pragma once

#include <memory>
#include <string>

#include "engine/services/SoundMixer.h"

namespace engine {

class SdlAudio {
 public:
  SdlAudio() = default;
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  /// Starts SDL's audio and the default output; false, after one info line, when there is none.
  /// On success the mixer becomes the current sound service.
  bool Open(const SoundVolumes& volumes);
  void Close();
  bool IsOpen() const { return device_ != 0; }
  /// The mixer while open, else nullptr.
  SoundMixer* Mixer() { return mixer_.get(); }
  /// The driver in use ("pulseaudio", "alsa", "disk", ...); empty when closed.
  std::string Driver() const;

 private:
  bool OpenWith(const SoundVolumes& volumes);
  static void Callback(void* self, unsigned char* stream, int bytes);
  std::unique_ptr<SoundMixer> mixer_;
  unsigned device_ = 0;
  int channels_ = 2;
  bool started_ = false;
};

}  // namespace engine
