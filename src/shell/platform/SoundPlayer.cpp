/*
 * Routes sound requests to one process-wide player pointer and falls back to a player that refuses
 * them while none is set. The Qt Multimedia player checks the file and the output, then plays
 * through one effect object that it keeps for later sounds.
 */
#include "shell/platform/SoundPlayer.h"

#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

class SilentPlayer final : public ISoundPlayer
{
public:
    bool HasOutput() override { return false; }
    bool Play(const QString &) override { return false; }
};

SilentPlayer silent;
ISoundPlayer *installed = nullptr;

} // namespace

ISoundPlayer &SoundPlayer()
{
    return installed ? *installed : silent;
}

void SetSoundPlayer(ISoundPlayer *player)
{
    installed = player;
}

bool AudioOutputPresent()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

TQtSoundPlayer::TQtSoundPlayer() = default;

TQtSoundPlayer::~TQtSoundPlayer()
{
    delete m_effect;
}

bool TQtSoundPlayer::HasOutput()
{
    return AudioOutputPresent();
}

bool TQtSoundPlayer::Play(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile() || !HasOutput())
        return false;
    if (!m_effect)
        m_effect = new QSoundEffect;
    // With a single effect, a sound still playing is cut short by the next.
    m_effect->stop();
    m_effect->setSource(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
    m_effect->play();
    return true;
}
