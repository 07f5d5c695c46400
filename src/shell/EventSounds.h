#pragma once
// The event sounds: which of the ten sounds of the "Sound" folder each program event plays, kept in
// the registry value "SoundItem" (four pairs of 32-bit integers: on, choice), and playing them.

#include <QByteArray>
#include <QString>
#include <array>

// The events with a sound of their own, in the order of their pairs in "SoundItem".
enum class TSoundEvent { StartUp = 0, ShutDown = 1, EntrySaved = 2, Reminder = 3 };

struct TSoundPair {
    int On = 1;     // 1 plays, anything else is silent
    int Choice = 0; // 0-9
    bool operator==(const TSoundPair &) const = default;
};
using TSoundItems = std::array<TSoundPair, 4>;

inline constexpr int SoundChoiceCount = 10;
// The file of a choice in the "Sound" folder, and its caption in the settings dialog.
QString SoundFileName(int choice);
QString SoundCaption(int choice);
// The event's name as the settings dialog lists it ("程序启动", ...).
QString SoundEventName(int pair);

TSoundItems DefaultSoundItems();
QByteArray EncodeSoundItems(const TSoundItems &items);
// False when the bytes are not 32.
bool DecodeSoundItems(const QByteArray &bytes, TSoundItems &items);

// "SoundItem" of the current user, written with the defaults when it is missing or unreadable.
TSoundItems ReadSoundItems();
void WriteSoundItems(const TSoundItems &items);

// The full path of a choice's file in the installation's "Sound" folder.
QString SoundFilePath(int choice);

// Plays the sound chosen for a program event: 0 start-up, 1 entry saved, 2 reminder, 4 shut-down;
// other values, an event switched off, a missing file or a machine without audio output play nothing.
void PlayEventSound(int event);
