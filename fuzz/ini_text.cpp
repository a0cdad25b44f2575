// The settings file, which any program of the person's may have written: every text (no
// NUL in it) reads here to the keys and text values QSettings itself reads from it,
// written to a real file; what reads as settings writes back as text that reads the same
// and writes the same again; a bounded write never goes over its bound.
#include "CorvaneApp/IniText.hpp"
#include "fuzz/FuzzCheck.hpp"

#include <QFile>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <cstddef>
#include <cstdint>

using namespace corvane;

namespace {

// QSettings' reading of `text`: every key it lists, with its value.
struct Reading {
    QVariantMap values;
    // Keys it lists but gives no value for by that name: it looks keys up with no "/" at
    // either end and none doubled. A leading "/" it drops as it writes the key back, as
    // it is dropped here as the key is read; such keys are listed without it.
    QSet<QString> unnamed;
};

// Each text gets a file of a new name: QSettings keeps what it read of a file by name.
Reading readByQSettings(QByteArrayView text)
{
    static QTemporaryDir folder;
    static unsigned long long count = 0;
    const QString name = folder.filePath(QString::number(count++) + QStringLiteral(".conf"));
    {
        QFile file(name);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(text.data(), text.size()) == text.size());
    }
    Reading reading;
    {
        const QSettings settings(name, QSettings::IniFormat);
        for (const QString& key : settings.allKeys()) {
            qsizetype slashes = 0;
            while (slashes < key.size() && key[slashes] == u'/')
                ++slashes;
            const bool named = slashes == 0 && !key.endsWith(u'/') && !key.contains(QLatin1String("//"));
            if (!named)
                reading.unnamed.insert(key.sliced(slashes));
            reading.values.insert(key.sliced(slashes), named ? settings.value(key) : QVariant());
        }
    }
    QFile::remove(name);
    return reading;
}

bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

// A stored variant may hold anything, text too; QSettings reads it, this does not.
bool isStoredVariant(const QString& value)
{
    return value.startsWith(QLatin1String("@Variant(")) || value.startsWith(QLatin1String("@DateTime("));
}

// One string as QSettings reads it: as the text() of a value of its own.
void checkString(const QString& string, const QVariant& theirs)
{
    const auto text = IniText::Value{{string}}.text();
    if (text)
        FUZZ_CHECK(isText(theirs) && theirs.toString() == *text);
    else
        FUZZ_CHECK(!isText(theirs) || isStoredVariant(string));
}

// A list: of texts, "@@" read as "@", unless an item begins with "@" otherwise; then
// each item is read as a value of its own.
void checkList(const QStringList& strings, const QVariant& theirs)
{
    bool typed = false;
    QStringList texts;
    for (const QString& string : strings) {
        typed = typed || (string.startsWith(u'@') && !string.startsWith(QLatin1String("@@")));
        texts.append(string.startsWith(QLatin1String("@@")) ? string.sliced(1) : string);
    }
    if (!typed) {
        FUZZ_CHECK(theirs.typeId() == QMetaType::QStringList && theirs.toStringList() == texts);
        return;
    }
    FUZZ_CHECK(theirs.typeId() == QMetaType::QVariantList);
    const QVariantList items = theirs.toList();
    FUZZ_CHECK(items.size() == strings.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        checkString(strings[i], items[i]);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A stored variant of an unknown type makes QSettings warn; that is no finding.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto values = IniText::parse(text);
    const Reading theirs = readByQSettings(text);
    if (!values) {
        // Bytes with a NUL are no text, whatever QSettings makes of them.
        FUZZ_CHECK(theirs.values.isEmpty() || text.contains('\0'));
        return 0;
    }
    FUZZ_CHECK(static_cast<std::size_t>(theirs.values.size()) == values->size());
    for (const auto& [key, value] : *values) {
        FUZZ_CHECK(theirs.values.contains(key));
        FUZZ_CHECK(value.list ? value.strings.size() >= 2 : value.strings.size() == 1);
        if (key.isEmpty() || theirs.unnamed.contains(key))
            continue;
        if (value.list)
            checkList(value.strings, theirs.values.value(key));
        else
            checkString(value.strings.front(), theirs.values.value(key));
    }

    const QByteArray written = IniText::write(*values);
    const auto again = IniText::parse(written);
    FUZZ_CHECK(again == values);
    FUZZ_CHECK(IniText::write(*again) == written);
    // Half the room: keys with an odd length are the ones to keep.
    const auto fitted = IniText::write(*values, static_cast<std::size_t>(written.size()) / 2,
                                       [](const QString& key) { return key.size() % 2 == 1; });
    if (fitted) {
        FUZZ_CHECK(static_cast<std::size_t>(fitted->text.size()) <= static_cast<std::size_t>(written.size()) / 2);
        const auto kept = IniText::parse(fitted->text);
        FUZZ_CHECK(kept && kept->size() + static_cast<std::size_t>(fitted->left) == values->size());
    }
    return 0;
}
