#pragma once

#include <QString>
#include <QtGlobal>

class QByteArray;

// Encrypted file: the plain length as 4-byte little-endian signed integer,
// then the plain bytes in AES-128 ECB blocks, the last one filled with zero
// bytes. The key is the key text cut or filled with blanks to 16 characters.
// Both raise DbError ("Stream read error", "Stream write error", "Invalid
// buffer size for decryption") and give true when done.
bool EncryptFileAes(const QString& sourceFile, const QString& destFile, const QString& keyText);
bool DecryptFileAes(const QString& sourceFile, const QString& destFile, const QString& keyText);

// The size the encrypted file must have by the plain length it starts with;
// -1 when it does not start with a length. A file shorter than that was cut
// off (a transfer broken off), whatever the key.
qint64 ExpectedAesFileSize(const QString& file);

// The 16 key bytes of a key text (Windows-1252).
QByteArray AesKeyFromText(const QString& keyText);
