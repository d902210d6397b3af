#pragma once
// One row of the update list ("device_Update_list_item.xml"): the tick box
// with the row's name, the installed and the offered version, the status
// text and, while it runs, the progress.
#include <optional>
#include <string>

#include "ui/list_control.h"

namespace tarn {

struct UpdateRecord;

class CUpdateInfoListItemUI : public CListContainerElementUI {
 public:
  static constexpr const char* kLayout = "XML\\CustomControlXML\\device_Update_list_item.xml";
  static constexpr const char* kType = "UpdateInfoListItem";
  static constexpr int kHeight = 40;

  std::string GetClass() const override { return kType; }
  // Shows the record: texts, status look, tick box state, progress.
  void ShowRecord(const UpdateRecord& record);
  // The language key of a status's text ("LessUpdateText" ...).
  static const char* StatusTextKey(int status);
  bool IsTicked() const;
  const std::string& DownloadUrl() const { return m_strUserData; }

 private:
  std::string m_strUserData;
  std::optional<std::string> m_shownStatusText;  // none until the first record
};

}  // namespace tarn
