/*
 * Maps a program event to one of four stored pairs, and the pair's choice to a wav file. The pairs
 * are read from the registry at each event, so a changed setting takes effect with the next sound.
 * Decoding checks the length but not the numbers, so the lookups and PlayEventSound test the
 * ranges themselves.
 */
#include "shell/EventSounds.h"

#include <QFileInfo>
#include <QtEndian>

#include "shell/platform/SoundPlayer.h"
#include "store/Settings.h"
#include "store/platform/Folders.h"

namespace {

struct SoundChoice {
    const char16_t *file;
    const char16_t *caption;
};

// The position in this table is the number stored as a pair's Choice: reordering the rows would
// change the sounds users have already chosen.
constexpr SoundChoice Choices[SoundChoiceCount] = {
    {u"Normal_Startup.wav", u"    开始"},    {u"Normal_CashReg.wav", u"    自动提款机"},
    {u"Normal_Reminder.wav", u"    波浪"},   {u"Normal_WinSwitch.wav", u"    打字"},
    {u"Normal_ShutDown.wav", u"    关闭"},   {u"Cool_Startup.wav", u"    散步"},
    {u"Cool_CashReg.wav", u"    照相机"},    {u"Cool_Reminder.wav", u"    啊喔!"},
    {u"Cool_WinSwitch.wav", u"    扔东西"},  {u"Cool_ShutDown.wav", u"    钢琴"},
};

// Indexed by pair, so the order must follow TSoundEvent.
constexpr const char16_t *EventNames[4] = {u"程序启动", u"程序退出", u"记录收支", u"事务提醒"};

const QString ValueName = QStringLiteral("SoundItem");

// The pair of a program event's number; -1 for an event without a sound.
int pairOfEvent(int event)
{
    // Event numbers are not pair numbers: event 4 uses pair 1, event 1 uses pair 2 and event 2
    // uses pair 3. Event 3 has no sound and gives -1.
    switch (event) {
    case 0: return int(TSoundEvent::StartUp);
    case 4: return int(TSoundEvent::ShutDown);
    case 1: return int(TSoundEvent::EntrySaved);
    case 2: return int(TSoundEvent::Reminder);
    default: return -1;
    }
}

} // namespace

QString SoundFileName(int choice)
{
    return choice >= 0 && choice < SoundChoiceCount ? QString::fromUtf16(Choices[choice].file) : QString();
}

QString SoundCaption(int choice)
{
    return choice >= 0 && choice < SoundChoiceCount ? QString::fromUtf16(Choices[choice].caption) : QString();
}

QString SoundEventName(int pair)
{
    return pair >= 0 && pair < 4 ? QString::fromUtf16(EventNames[pair]) : QString();
}

TSoundItems DefaultSoundItems()
{
    // All four are on: Normal_Startup.wav, Normal_ShutDown.wav, Normal_CashReg.wav and, for the
    // reminder, Cool_Reminder.wav (choice 7).
    return {TSoundPair{1, 0}, TSoundPair{1, 4}, TSoundPair{1, 1}, TSoundPair{1, 7}};
}

QByteArray EncodeSoundItems(const TSoundItems &items)
{
    // Each pair takes 8 bytes, On first and Choice 4 bytes later: pair 2 has On at byte 16 and
    // Choice at byte 20. The byte order is fixed, so the value reads the same on any machine.
    QByteArray bytes(32, '\0');
    for (int i = 0; i < 4; ++i) {
        qToLittleEndian<qint32>(items[size_t(i)].On, bytes.data() + i * 8);
        qToLittleEndian<qint32>(items[size_t(i)].Choice, bytes.data() + i * 8 + 4);
    }
    return bytes;
}

bool DecodeSoundItems(const QByteArray &bytes, TSoundItems &items)
{
    // Returns before the first assignment, so items keeps its former contents.
    if (bytes.size() != 32)
        return false;
    for (int i = 0; i < 4; ++i) {
        items[size_t(i)].On = qFromLittleEndian<qint32>(bytes.constData() + i * 8);
        items[size_t(i)].Choice = qFromLittleEndian<qint32>(bytes.constData() + i * 8 + 4);
    }
    return true;
}

TSoundItems ReadSoundItems()
{
    TLBRegistry &registry = Settings().Registry();
    registry.OpenProductKey(TRootKey::HKEY_CURRENT_USER);
    TSoundItems items = DefaultSoundItems();
    // A value of the right length is kept as read, even when its numbers lie outside the known
    // choices.
    if (!registry.ValueExists(ValueName) || !DecodeSoundItems(registry.ReadBinaryData(ValueName), items)) {
        items = DefaultSoundItems();
        WriteSoundItems(items);
    }
    return items;
}

void WriteSoundItems(const TSoundItems &items)
{
    TLBRegistry &registry = Settings().Registry();
    registry.OpenProductKey(TRootKey::HKEY_CURRENT_USER);
    registry.WriteBinaryData(ValueName, EncodeSoundItems(items));
}

QString SoundFilePath(int choice)
{
    return PathJoin({Settings().InstallDir(), QStringLiteral("Sound"), SoundFileName(choice)});
}

void PlayEventSound(int event)
{
    const int pair = pairOfEvent(event);
    // The cheap tests come first, so without audio output neither the registry nor the disk is
    // read.
    if (pair < 0 || !SoundPlayer().HasOutput())
        return;
    const TSoundPair sound = ReadSoundItems()[size_t(pair)];
    // The stored choice can be any 32-bit number; 10 or -1 would give an empty file name, so it is
    // refused before the path is built.
    if (sound.On != 1 || sound.Choice < 0 || sound.Choice >= SoundChoiceCount)
        return;
    const QString file = SoundFilePath(sound.Choice);
    if (QFileInfo::exists(file))
        SoundPlayer().Play(file);
}
