#pragma once
// The sound seam: plays a sound file without waiting for it, silently where the machine has no
// audio output. The shell installs the Qt Multimedia player; tests install a fake.

#include <QString>

class QSoundEffect;

// True when the machine lists at least one audio output.
bool AudioOutputPresent();

class ISoundPlayer
{
public:
    virtual ~ISoundPlayer() = default;
    // True when at least one audio output exists.
    virtual bool HasOutput() = 0;
    // Starts a sound file; false when nothing plays (no output, no file).
    virtual bool Play(const QString &fileName) = 0;
};

// The installed player (a silent one when none is installed).
ISoundPlayer &SoundPlayer();
// Installs a player (not owned); nullptr returns to the silent one.
void SetSoundPlayer(ISoundPlayer *player);

// The player on Qt Multimedia.
class TQtSoundPlayer final : public ISoundPlayer
{
public:
    TQtSoundPlayer();
    ~TQtSoundPlayer() override;
    bool HasOutput() override;
    bool Play(const QString &fileName) override;

private:
    QSoundEffect *m_effect = nullptr; // created at the first sound
};
