/*
 * Implements the process-wide resource singleton: a resource folder, an id-to-path index read from
 * XML, language texts, a font table and two image caches. ResolvePath turns an index id or
 * relative path into a file under the folder. GetImage builds on it, and GetTintedImage builds on
 * GetImage. The reload methods walk every control of every window, so changed texts or fonts reach
 * controls already created.
 */
#include "ui/resource_manager.h"

#include <QApplication>
#include <QPainter>

#include "platform/debug_output.h"
#include "platform/paths.h"
#include "ui/control.h"
#include "ui/ui_string.h"
#include "ui/window.h"
#include "ui/xml_node.h"

namespace tarn {
namespace {

QFont MakeFont(const std::string& face, int size, bool bold, bool underline, bool italic) {
  QFont font(QString::fromStdString(face));
  // A non-positive size falls back to 12 pixels, the same default Scaled and GetDefaultFont use.
  font.setPixelSize(size > 0 ? size : 12);
  font.setBold(bold);
  font.setUnderline(underline);
  font.setItalic(italic);
  return font;
}

QFont Scaled(QFont font, double scale) {
  int size = font.pixelSize() > 0 ? font.pixelSize() : 12;
  // Rounds to nearest: 13 px at scale 1.25 is 16.25, plus 0.5, truncated to 16. A result of 0
  // becomes 1 so the font never gets a non-positive pixel size.
  int scaled = static_cast<int>(size * scale + 0.5);
  font.setPixelSize(scaled > 0 ? scaled : 1);
  return font;
}

template <class Fn>
void ForEachControl(Fn fn) {
  for (CWindowUI* window : CWindowUI::AllWindows()) {
    for (CControlUI* control : window->AllControls()) fn(control);
  }
}

}  // namespace

CResourceManager& CResourceManager::Instance() {
  static CResourceManager manager;
  return manager;
}

void CResourceManager::SetResourcePath(const std::string& folder) {
  m_sResourcePath = folder;
  // An empty folder stays empty; any other gets exactly one trailing '/'. Cached images are
  // dropped.
  if (!m_sResourcePath.empty() && m_sResourcePath.back() != '/') m_sResourcePath.push_back('/');
  m_images.clear();
}

// Only File is accepted and nothing is stored, so Zip just reports failure.
bool CResourceManager::SetResourceType(ResourceType type) { return type == ResourceType::File; }

bool CResourceManager::SetResourceZip(const std::string& zipFile) {
  DebugOutputF("resource archives are not supported: %s", zipFile.c_str());
  return false;
}

bool CResourceManager::LoadResource(const std::string& indexFile) {
  std::string error;
  // The index file is joined to the folder directly rather than through ResolvePath, so the old
  // index plays no part in finding the new one.
  auto root = LoadXmlFile(JoinPath(m_sResourcePath, indexFile), &error);
  if (root == nullptr) {
    DebugOutputF("resource index %s: %s", indexFile.c_str(), error.c_str());
    return false;
  }
  // Filled aside and moved in at the end. Ids are lower-cased so lookups ignore case, and a later
  // duplicate id overwrites an earlier one.
  std::map<std::string, std::string> index;
  for (const auto& group : root->children) {
    // Entries may sit directly under the root or in typed groups.
    auto add = [&index](const CXmlNode& node) {
      std::string id = node.Get("id");
      std::string path = node.Get("path");
      if (!id.empty() && !path.empty()) index[MakeLower(id)] = path;
    };
    // The group node itself counts as an entry when it has both id and path, then each of its
    // children does; nodes missing either are skipped.
    add(*group);
    for (const auto& entry : group->children) add(*entry);
  }
  m_index = std::move(index);
  return true;
}

void CResourceManager::Release() {
  m_index.clear();
  m_texts.clear();
  m_sLanguage.clear();
  m_images.clear();
  // Fonts and the tinted-image cache survive Release.
  m_pTextQuery = nullptr;
}

std::string CResourceManager::ResolvePath(const std::string& idOrPath) const {
  if (idOrPath.empty()) return {};
  auto found = m_index.find(MakeLower(idOrPath));
  // An id not in the index is taken as a path itself, so "img\a.png" becomes "img/a.png" under the
  // folder.
  std::string relative = found != m_index.end() ? found->second : idOrPath;
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  // A leading '/' marks an absolute path, which bypasses the folder.
  if (!relative.empty() && relative[0] == '/') return relative;
  return JoinPath(m_sResourcePath, relative);
}

bool CResourceManager::LoadLanguage(const std::string& file) {
  // Old texts are cleared before reading, so after a failed load GetText returns ids unchanged.
  m_texts.clear();
  std::string error;
  auto root = LoadXmlFile(ResolvePath(file), &error);
  if (root == nullptr) {
    DebugOutputF("language file %s: %s", file.c_str(), error.c_str());
    return false;
  }
  for (const auto& node : root->children) {
    std::string id = node->Get("id");
    if (id.empty()) continue;
    // A "value" attribute wins over the node's text even when it is empty; a repeated id keeps its
    // last text.
    m_texts[id] = node->Has("value") ? node->Get("value") : node->text;
  }
  return true;
}

std::optional<std::string> CResourceManager::FindText(const std::string& textId) const {
  auto found = m_texts.find(textId);
  if (found == m_texts.end()) return std::nullopt;
  return found->second;
}

std::string CResourceManager::GetText(const std::string& textId, const std::string& controlType) const {
  if (textId.empty()) return {};
  // The query interface is asked first; an empty answer falls through to the language table, and
  // an unknown id comes back as the id itself.
  if (m_pTextQuery != nullptr) {
    std::string answer = m_pTextQuery->QueryControlText(textId, controlType);
    if (!answer.empty()) return answer;
  }
  auto found = m_texts.find(textId);
  return found != m_texts.end() ? found->second : textId;
}

void CResourceManager::ReloadText() {
  ForEachControl([](CControlUI* control) { control->ReloadText(); });
}

void CResourceManager::AddFont(int id, const std::string& face, int size, bool bold, bool underline,
                               bool italic) {
  // Adding an id again replaces its font.
  m_fonts[id] = MakeFont(face, size, bold, underline, italic);
}

void CResourceManager::SetDefaultFont(const std::string& face, int size, bool bold, bool underline,
                                      bool italic) {
  m_defaultFont = MakeFont(face, size, bold, underline, italic);
}

void CResourceManager::RemoveAllFonts() {
  m_fonts.clear();
  m_defaultFont.reset();
}

QFont CResourceManager::GetDefaultFont(double scale) const {
  if (m_defaultFont) return Scaled(*m_defaultFont, scale);
  QFont font = QApplication::font();
  // An application font set in points reports pixelSize -1, so it is pinned to 12 px before
  // scaling.
  if (font.pixelSize() <= 0) font.setPixelSize(12);
  return Scaled(font, scale);
}

QFont CResourceManager::GetFont(int id, double scale) const {
  auto found = m_fonts.find(id);
  // Unknown ids fall back to the default font at the same scale.
  if (found == m_fonts.end()) return GetDefaultFont(scale);
  return Scaled(found->second, scale);
}

void CResourceManager::ReloadFonts() {
  ForEachControl([](CControlUI* control) { control->ApplyFont(); });
}

QPixmap CResourceManager::GetImage(const std::string& idOrPath) {
  // A "file='...'" image string is reduced to its file before resolving; the cache is keyed by the
  // resolved path.
  std::string path = ResolvePath(ImageFileOf(idOrPath));
  if (path.empty()) return {};
  auto found = m_images.find(path);
  if (found != m_images.end()) return found->second;
  QPixmap image(QString::fromStdString(path));
  if (image.isNull()) DebugOutputF("image not readable: %s", path.c_str());
  // Unreadable images are cached as null too, so a missing file is tried and logged only once
  // until the cache is freed or the path changes.
  m_images[path] = image;
  return image;
}

QPixmap CResourceManager::GetTintedImage(const std::string& idOrPath, uint32_t rgb) {
  // Alpha bits are masked off, so colours differing only in alpha share one tint; id "led" with
  // 0xFF00FF00 keys as "led#ff00".
  rgb &= 0xFFFFFF;
  QString key = QString::fromStdString(idOrPath) + QLatin1Char('#') + QString::number(rgb, 16);
  if (QPixmap* found = m_tinted.object(key)) return *found;
  QPixmap image = GetImage(idOrPath);
  if (image.isNull()) return {};
  QPixmap tinted(image.size());
  tinted.fill(Qt::transparent);
  QPainter painter(&tinted);
  painter.drawPixmap(0, 0, image);
  // SourceIn keeps the destination's alpha and takes the source colour, so only the image's opaque
  // shape is filled.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(tinted.rect(), QColor(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                                         static_cast<int>(rgb & 0xFF)));
  painter.end();
  // QCache owns this heap copy and may evict it when full, so the caller gets its own copy instead
  // of the cached pointer.
  m_tinted.insert(key, new QPixmap(tinted));
  return tinted;
}

std::string ImageFileOf(const std::string& imageString) {
  // Without "file='" the trimmed string is the file. An unclosed quote yields empty, which
  // GetImage turns into a null pixmap.
  auto at = imageString.find("file='");
  if (at == std::string::npos) return Trim(imageString);
  // Skips the six characters of "file='" to reach the start of the name.
  at += 6;
  auto end = imageString.find('\'', at);
  if (end == std::string::npos) return {};
  return imageString.substr(at, end - at);
}

}  // namespace tarn
