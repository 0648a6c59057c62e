/*
 * Plays the built-in WAV sounds through one QSoundEffect per resource number, created on first use
 * and kept in the map for later plays.
 */
#include "gui/QtSoundPlayer.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>

#include "base/Log.h"

CQtSoundPlayer::CQtSoundPlayer() {
  // The output is looked for only once, here; while none is found, every Play returns at once.
  m_output = !QMediaDevices::defaultAudioOutput().isNull();
  if (!m_output) LogMessage(100, "+ No audio output on this machine: sounds are not played");
}

CQtSoundPlayer::~CQtSoundPlayer() = default;

QString CQtSoundPlayer::ResourceOf(int resource) {
  return QStringLiteral(":/sounds/%1.wav").arg(resource);
}

bool CQtSoundPlayer::Exists(int resource) {
  return QFile::exists(ResourceOf(resource));
}

void CQtSoundPlayer::Play(int resource) {
  if (!m_output || !Exists(resource)) return;  // a missing resource plays nothing
  // operator[] inserts an empty pointer on first use, which the lines below fill.
  auto& effect = m_effects[resource];
  if (!effect) {
    effect = std::make_unique<QSoundEffect>();
    effect->setSource(QUrl(QStringLiteral("qrc") + ResourceOf(resource)));
  }
  effect->play();
}
