/*
 * Tests for the known device table and the class and kind tables behind the device pages.
 * Interfaces are built field by field and handed to a fresh CKnownDeviceList, which gives each one
 * a row only on an exact identity match, frees rows, and maps rows to partners and command
 * identities. The class lookups need test::App() first, since it registers the program's device
 * classes. The kind test checks that every numbering of a kind maps back to the same table row.
 */
#include "app/pages/known_device_list.h"

#include <gtest/gtest.h>

#include "app/pages/device_classes.h"
#include "profile/data_folders.h"
#include "tests/app/pages/pages_test_support.h"

namespace tarn {
namespace {

// Builds an identity from the fields the list matches on; the path defaults to "p", which the row
// checks below expect to see copied into the row.
DeviceIdentity Interface(uint16_t vid, uint16_t pid, uint16_t iface, uint16_t col, uint16_t page, uint16_t usage,
                         const std::string& path = "p") {
  DeviceIdentity id;
  id.VendorId = vid;
  id.ProductId = pid;
  id.Interface = iface;
  id.Collection = col;
  id.UsagePage = page;
  id.Usage = usage;
  id.Path = path;
  return id;
}

TEST(KnownDeviceList, AssignsOnlyExactlyMatchingInterfaces) {
  struct Case {
    const char* what;
    DeviceIdentity id;
    int row;
  };
  // Each case gives the row the interface should take, or -1 when no row may take it.
  const Case cases[] = {
      {"cable command", Interface(0x320F, 0x5055, 1, 4, 0xFF1C, 0x92), 0},
      {"cable notification", Interface(0x320F, 0x5055, 1, 3, 0x0C, 0x01), 1},
      {"receiver command", Interface(0x320F, 0x5088, 1, 4, 0xFF1C, 0x92), 2},
      {"receiver notification", Interface(0x320F, 0x5088, 1, 3, 0x0C, 0x01), 3},
      {"interface 2", Interface(0x320F, 0x5055, 2, 4, 0xFF1C, 0x92), -1},
      {"wrong usage page", Interface(0x320F, 0x5055, 1, 4, 0xFF00, 0x92), -1},
      {"wrong usage", Interface(0x320F, 0x5055, 1, 4, 0xFF1C, 0x91), -1},
      {"other vendor", Interface(0x1234, 0x5055, 1, 4, 0xFF1C, 0x92), -1},
      {"collection 2", Interface(0x320F, 0x5055, 1, 2, 0xFF1C, 0x92), -1},
  };
  // A new list per case, so one case's assigned row cannot make another case's row look taken.
  for (const Case& c : cases) {
    CKnownDeviceList list;
    DeviceIdentity id = c.id;
    const bool knownFree = list.IsKnownAndFree(id);
    // IsKnownAndFree is also expected to be true for the two usage mismatches, so it ignores usage
    // page and usage while AssignRow does not: "wrong usage page" (0xFF00) is known and free, yet
    // gets -1.
    EXPECT_EQ(knownFree, c.row >= 0 || std::string(c.what).find("usage") != std::string::npos) << c.what;
    // The copy is handed to AssignRow, and its DeviceType and Role are then expected to equal the
    // row's.
    EXPECT_EQ(list.AssignRow(id), c.row) << c.what;
    if (c.row < 0) continue;
    EXPECT_TRUE(list.Row(c.row).Connected) << c.what;
    EXPECT_EQ(list.Row(c.row).Path, "p") << c.what;
    EXPECT_EQ(id.DeviceType, list.Row(c.row).DeviceType) << c.what;
    EXPECT_EQ(id.Role, list.Row(c.row).Role) << c.what;
    // A second interface of the same identity finds no free row.
    DeviceIdentity again = c.id;
    EXPECT_FALSE(list.IsKnownAndFree(again)) << c.what;
    EXPECT_EQ(list.AssignRow(again), -1) << c.what;
    // Freeing the row makes the same identity assignable again.
    list.FreeRow(c.row);
    EXPECT_TRUE(list.IsKnownAndFree(again)) << c.what;
  }
}

TEST(KnownDeviceList, PartnersAndPages) {
  CKnownDeviceList list;
  EXPECT_FALSE(list.AllRowsAssigned());
  DeviceIdentity cable = Interface(0x320F, 0x5055, 1, 4, 0xFF1C, 0x92, "c");
  DeviceIdentity receiver = Interface(0x320F, 0x5088, 1, 4, 0xFF1C, 0x92, "r");
  ASSERT_EQ(list.AssignRow(cable), 0);
  // With only the cable connected, row 0 sees no partner while row 2 does: the call reports the
  // other row of the pair, not the row itself.
  EXPECT_FALSE(list.IsPartnerConnected(0));
  EXPECT_TRUE(list.IsPartnerConnected(2)) << "the receiver row sees its cable partner";
  ASSERT_EQ(list.AssignRow(receiver), 2);
  EXPECT_TRUE(list.IsPartnerConnected(0));
  EXPECT_TRUE(list.IsPartnerConnected(2));
  EXPECT_FALSE(list.IsPartnerConnected(1));  // its partner (row 3) is free
  EXPECT_FALSE(list.IsPartnerConnected(8));  // no partner at all

  // Every keyboard row leads to the cable command row, the page's identity.
  for (int row : {0, 1, 2, 3}) {
    const DeviceIdentity* id = list.CommandIdentityOfRow(row);
    ASSERT_NE(id, nullptr) << row;
    EXPECT_EQ(*id, list.Row(0)) << row;
    EXPECT_TRUE(list.HasDevicePage(row, {list.Row(0)})) << row;
    EXPECT_FALSE(list.HasDevicePage(row, {list.Row(4)})) << row;
  }
  // The mouse's receiver rows lead to the mouse's cable row.
  EXPECT_EQ(*list.CommandIdentityOfRow(7), list.Row(4));
  // Row 10 is its own command identity.
  EXPECT_EQ(*list.CommandIdentityOfRow(10), list.Row(10));

  // Type 9 with the receiver product picks row 2 for role 0 and row 3 for role 255; the cable
  // product has no type 9 row, so -1.
  EXPECT_EQ(list.FindKnownRow(0x320F, 0x5088, 9, 0), 2);
  EXPECT_EQ(list.FindKnownRow(0x320F, 0x5088, 9, 255), 3);
  EXPECT_EQ(list.FindKnownRow(0x320F, 0x5055, 9, 0), -1);
}

TEST(DeviceClasses, FoundByTheirCommandInterfaceAndKind) {
  test::App();  // the program's table
  struct Case {
    uint16_t vendor, product, type, role;
    int pageRow;  // -1: no class
  };
  const Case cases[] = {
      {0x320F, 0x5055, 1, 0, 1},   {0x320F, 0x0000, 2, 0, 0}, {0x320F, 0x0000, 3, 0, 2}, {0x0C76, 0x0000, 7, 0, 3},
      {0x320F, 0x5088, 9, 0, -1},  // the receiver has no page of its own
      {0x320F, 0x5055, 1, 255, -1},
  };
  for (const Case& c : cases) {
    const DeviceClassRow* row = FindDeviceClass(c.vendor, c.product, c.type, c.role);
    // A missing class counts as page row -1, so the receiver and the role 255 case must find no
    // class at all.
    EXPECT_EQ(row ? KindRow(row->kind).pageRow : -1, c.pageRow) << c.vendor << ":" << c.product << " type " << c.type;
  }
  EXPECT_EQ(FindDeviceClassOfKind(DeviceKind::Keyboard)->keyCount, 170);
  EXPECT_EQ(FindDeviceClassOfKind(DeviceKind::MousePad)->syncEnabled, false);
  EXPECT_STREQ(KindRow(DeviceKind::Headset).folder, "HD");
}

TEST(DeviceKinds, EveryNumberingOfAKindAgrees) {
  for (int k = 0; k < kDeviceKindCount; ++k) {
    const DeviceKindRow& row = KindRow(static_cast<DeviceKind>(k));
    EXPECT_EQ(KindRowOfPageRow(row.pageRow), &row);
    EXPECT_EQ(KindRowOfCategory(row.category), &row);
    EXPECT_EQ(KindRowOfType(row.cableType), &row);
    // A receiver type of 0 means the kind has no receiver type to look up.
    if (row.receiverType != 0) {
      EXPECT_EQ(KindRowOfType(row.receiverType), &row);
    }
    EXPECT_EQ(DeviceFolderName(row.category), row.folder);
    EXPECT_EQ(DeviceVariantIndex(row.category), row.variantIndex);
  }
  EXPECT_EQ(CategoryOfType(kTypeKeyboardReceiver), kCategoryKeyboard);
  EXPECT_EQ(CategoryOfType(kTypeMouseReceiver), kCategoryMouse);
  EXPECT_EQ(KindRowOfType(0), nullptr);
  // Types 0 and 5 belong to no kind, so they map to no row and no category.
  EXPECT_EQ(CategoryOfType(5), 0);
}

}  // namespace
}  // namespace tarn
