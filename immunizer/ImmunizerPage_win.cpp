#include "immunizer/ImmunizerPage_win.h"

#include <shellapi.h>

#include <algorithm>

#include "pagekit/IconCache_win.h"

namespace tw {

namespace {

enum : int {
  IDC_Button14 = 300,  // "Enable All Protection"
  IDC_Button15,        // "Select All"
  IDC_Button16,        // "Deselect All"
  IDC_Button18,        // "Apply Settings"
  IDC_CaptionLeft,
  IDC_CaptionRight,
};

constexpr const char* kLoadingText = "Loading......";
// Milliseconds between two turns of the window's messages during a load.
constexpr ULONGLONG kPumpInterval = 15;

TListPageLayout ImmunizerLayout() {
  TListPageLayout layout;
  layout.columns = {{"Entry", 400}};
  layout.checkBoxes = true;
  return layout;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
  return text;
}

// The flag that stands beside the selected link: a pole and a red pennant.
void PaintFlag(HDC dc, const RECT& r) {
  // In a 16 by 16 square at the origin the pole is 1 pixel wide at x = 3; the pennant's base runs
  // from y = 1 to y = 8 at x = 4, and its tip is at x = 15, y = 5.
  const int w = r.right - r.left, h = r.bottom - r.top;
  HBRUSH pole = CreateSolidBrush(RGB(80, 80, 80));
  const RECT poleRect{r.left + w / 5, r.top + 1, r.left + w / 5 + std::max(1, w / 10), r.bottom - 1};
  FillRect(dc, &poleRect, pole);
  DeleteObject(pole);
  const POINT pennant[3] = {{poleRect.right, r.top + 1}, {r.right - 1, r.top + h / 4 + 1}, {poleRect.right, r.top + h / 2}};
  HBRUSH red = CreateSolidBrush(RGB(210, 40, 40));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(160, 20, 20));
  HGDIOBJ oldBrush = SelectObject(dc, red), oldPen = SelectObject(dc, pen);
  Polygon(dc, pennant, 3);
  // The old objects go back first: a brush or pen still selected into a device context must not be
  // deleted.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(red);
  DeleteObject(pen);
}

}  // namespace

// While a list loads or is applied: the links, buttons, list and navigation
// bar are disabled (no other page's work can start inside this one's
// message loop, no mark can change during an Apply), the list does not
// repaint and the progress shows; all of it is undone however the work ends.
class TImmunizerPage::TWorking {
 public:
  // `runs`: how many runs of lines the work makes before the list loads again.
  TWorking(TImmunizerPage& page, const char* label, int runs) : page_(page) {
    page_.stepLabel_ = label;
    page_.runs_ = 0;
    page_.labelRuns_ = runs;
    page_.SetControlsEnabled(false);
    if (page_.List()) SendMessageA(page_.List(), WM_SETREDRAW, FALSE, 0);
    SendMessageA(page_.progress_, PBM_SETPOS, 0, 0);
    SetWindowTextA(page_.loadingLabel_, kLoadingText);
    ShowWindow(page_.progress_, SW_SHOW);
    ShowWindow(page_.loadingLabel_, SW_SHOW);
    UpdateWindow(page_.loadingLabel_);
  }
  ~TWorking() {
    if (page_.List()) SendMessageA(page_.List(), WM_SETREDRAW, TRUE, 0);
    ShowWindow(page_.progress_, SW_HIDE);
    ShowWindow(page_.loadingLabel_, SW_HIDE);
    page_.SetControlsEnabled(true);
    page_.ShowCategory();
    // A close that abandoned the work goes through at its next try.
    page_.closing_ = false;
  }
  TWorking(const TWorking&) = delete;
  TWorking& operator=(const TWorking&) = delete;

 private:
  TImmunizerPage& page_;
};

std::string TImmunizerRows::Cell(size_t row, int) const {
  return LineText(immunizer_.Selected(), immunizer_.SelectedList().Lines[row]);
}

TImmunizerPage::TImmunizerPage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, immunizerRows_, ImmunizerLayout()),
      immunizer_(context.platform, context.Backups, context.DataPath(), context.Signatures, context.prompter,
                 &context.Elevation),
      immunizerRows_(immunizer_) {}

void TImmunizerPage::Enter() {
  frame_.ShowPage(index_);
  Label55Click();
}

// Works before the window is built: the lists load either way, and only the display depends on
// Built.
void TImmunizerPage::Refresh() {
  immunizer_.LoadAll();
  if (Built()) ShowCategory();
}

// Gives what is in the lists now; a category not yet loaded adds no rows. StatusWord is used so
// that the column carries no padding.
TPageText TImmunizerPage::Text() {
  TPageText text;
  text.Columns = {"Category", "Status", "Entry"};
  for (const ImmunizerCategory category : kImmunizerCategories)
    for (const TImmunizerLine& line : immunizer_.List(category).Lines)
      text.Rows.push_back({CategoryName(category), StatusWord(category, line.State), line.Entry.Name});
  return text;
}

bool TImmunizerPage::RunAction(PageAction action) {
  if (action != PageAction::SpywareImmunizer || !Built()) return false;
  Label55Click();
  return true;
}

// During work this refuses and leaves a mark. Step then returns false, the work unwinds, TWorking
// clears the mark, and the next Stop finds the immunizer idle and agrees.
bool TImmunizerPage::Stop() {
  if (!immunizer_.Busy()) return true;
  closing_ = true;
  return false;
}

void TImmunizerPage::CreateControls() {
  TListPage::CreateControls();
  ShowWindow(ToolBar(), SW_HIDE);
  // The caption buttons above the list stand for its header.
  SetWindowLongPtrA(List(), GWL_STYLE, GetWindowLongPtrA(List(), GWL_STYLE) | LVS_NOCOLUMNHEADER);
  const TFonts& fonts = Fonts();
  const auto label = [&](const char* text, HFONT font) {
    HWND control = AddControl("STATIC", text, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return control;
  };
  pick_ = label("Pick a category", fonts.bold);
  descriptionHeading_ = label("Description:", fonts.bold);
  description_ = label("", fonts.ui);
  heading_ = label("", fonts.bold);

  TViewControl::Style picture;
  pictureIcon_ = SharedIcons().Icon({SIID_SHIELD, 100}, Scale(32));
  picture.icon = pictureIcon_;
  picture.iconSize = Scale(32);
  picture_.Create(hwnd_, 0, picture, 0, 0, 0, 0);
  picture_.OnMouseMove = [this] { LinkHover(-1); };

  TViewControl::Style flag;
  flag.paint = PaintFlag;
  flag_.Create(hwnd_, 0, flag, 0, 0, 0, 0);

  for (size_t i = 0; i < links_.size(); ++i) {
    TViewControl::Style link;
    link.text = CategoryName(kImmunizerCategories[i]);
    link.font = fonts.link;
    link.color = RGB(0, 0, 160);
    link.handCursor = true;
    link.tabStop = true;
    links_[i].Create(hwnd_, 0, link, 0, 0, 0, 0);
    links_[i].OnMouseMove = [this, i] { LinkHover(static_cast<int>(i)); };
    links_[i].OnClick = [this, i] {
      switch (kImmunizerCategories[i]) {
        case ImmunizerCategory::Spyware: return Label55Click();
        case ImmunizerCategory::Website: return Label56Click();
        case ImmunizerCategory::Cookie: return Label64Click();
        case ImmunizerCategory::Firefox: return Label71Click();
      }
    };
  }

  captions_[0] = AddControl("BUTTON", "Status", WS_VISIBLE | BS_PUSHBUTTON | BS_FLAT, IDC_CaptionLeft);
  captions_[1] = AddControl("BUTTON", "Item Name", WS_VISIBLE | BS_PUSHBUTTON | BS_FLAT, IDC_CaptionRight);
  // The order here becomes the order of buttons_, and the widths in Layout follow it.
  const struct {
    int id;
    const char* text;
    const char* hint;
  } buttons[] = {
      {IDC_Button14, "Enable All Protection", ""},
      {IDC_Button15, "Select All", "Select all the items."},
      {IDC_Button16, "Deselect All", "Deselect all the items."},
      {IDC_Button18, "Apply Settings", "Apply current settings."},
  };
  for (size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i] = AddControl("BUTTON", buttons[i].text, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, buttons[i].id);
    if (*buttons[i].hint) frame_.SetControlHint(buttons_[i], buttons[i].hint);
  }
  progress_ = AddControl(PROGRESS_CLASSA, "", PBS_SMOOTH, 0);
  ShowWindow(progress_, SW_HIDE);
  loadingLabel_ = label(kLoadingText, fonts.ui);
  ShowWindow(loadingLabel_, SW_HIDE);
  ShowCategory();
}

void TImmunizerPage::Layout(int width, int height) {
  TListPage::Layout(width, height);
  const int margin = Scale(12);
  const int leftWidth = Scale(170);
  MoveWindow(picture_.Handle(), margin, Scale(8), Scale(32), Scale(32), TRUE);
  MoveWindow(pick_, margin + Scale(40), Scale(16), leftWidth - Scale(40), Scale(18), TRUE);
  // The links stand 26 units apart from 52 down, so the fourth runs from 130 to 150, above the
  // description heading at 170.
  for (size_t i = 0; i < links_.size(); ++i)
    MoveWindow(links_[i].Handle(), margin + Scale(22), Scale(52) + static_cast<int>(i) * Scale(26), leftWidth - Scale(24),
               Scale(20), TRUE);
  MoveWindow(descriptionHeading_, margin, Scale(170), leftWidth, Scale(18), TRUE);
  MoveWindow(description_, margin, Scale(192), leftWidth, Scale(110), TRUE);

  const int left = margin + leftWidth + Scale(8);
  // The minimums here and below keep sizes positive in a small window: the right part stays at
  // least 200 units wide and the list 52 high, even if they then reach past the window's edge.
  const int right = std::max(left + Scale(200), width - margin);
  const int listTop = Scale(60);
  const int buttonsTop = std::max(listTop + Scale(60), height - Scale(68));
  MoveWindow(heading_, left, Scale(14), right - left, Scale(20), TRUE);
  const int captionWidth = std::min(Scale(130), (right - left) / 2);
  MoveWindow(captions_[0], left, Scale(38), captionWidth, Scale(22), TRUE);
  MoveWindow(captions_[1], left + captionWidth, Scale(38), right - left - captionWidth, Scale(22), TRUE);
  MoveWindow(List(), left, listTop, right - left, buttonsTop - Scale(8) - listTop, TRUE);
  // Leaves room for a vertical scroll bar, so that its appearance does not bring up a horizontal
  // one.
  ListView_SetColumnWidth(List(), 0, std::max(Scale(100), right - left - GetSystemMetrics(SM_CXVSCROLL) - Scale(6)));
  int x = left;
  const int widths[] = {150, 90, 90, 110};
  for (size_t i = 0; i < buttons_.size(); ++i) {
    MoveWindow(buttons_[i], x, buttonsTop, Scale(widths[i]), Scale(26), TRUE);
    x += Scale(widths[i]) + Scale(8);
  }
  MoveWindow(progress_, left, buttonsTop + Scale(36), Scale(240), Scale(16), TRUE);
  MoveWindow(loadingLabel_, left + Scale(250), buttonsTop + Scale(35), Scale(200), Scale(18), TRUE);
  // The flag takes its place from the selected link, which has just moved.
  ShowCategory();
}

int TImmunizerPage::FlagTop() const {
  RECT r{};
  GetWindowRect(flag_.Handle(), &r);
  MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
  return r.top;
}

void TImmunizerPage::ShowCategory() {
  if (!Built()) return;
  const ImmunizerCategory category = immunizer_.Selected();
  const auto selected = static_cast<size_t>(category);
  // The flag stands beside the selected link.
  RECT link{};
  GetWindowRect(links_[selected].Handle(), &link);
  // GetWindowRect answers in screen coordinates while MoveWindow wants the page's own; the two
  // points converted are the rectangle's corners.
  MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&link), 2);
  MoveWindow(flag_.Handle(), Scale(12), link.top + Scale(2), Scale(16), Scale(16), TRUE);
  SetWindowTextA(heading_, ListHeading(category));
  SetWindowTextA(description_, Joined(Description(category)).c_str());
  SetWindowTextA(captions_[0], immunizer_.SelectedList().LeftCaption.c_str());
  SetWindowTextA(captions_[1], immunizer_.SelectedList().RightCaption.c_str());
  ShowRows();
}

void TImmunizerPage::SetControlsEnabled(bool enabled) {
  for (const TViewControl& link : links_) EnableWindow(link.Handle(), enabled);
  for (HWND button : buttons_) EnableWindow(button, enabled);
  if (List()) EnableWindow(List(), enabled);
  frame_.SetNavigationEnabled(enabled);
}

// -1 matches no link and so puts every link back in the plain font; the picture sends it when the
// mouse moves over it.
void TImmunizerPage::LinkHover(int hovered) {
  for (size_t i = 0; i < links_.size(); ++i)
    links_[i].SetFont(static_cast<int>(i) == hovered ? Fonts().linkHot : Fonts().link);
}

bool TImmunizerPage::Step(size_t done, size_t total) {
  // An Apply prepares its lines, puts them and loads its list again: its
  // third run of lines is a load.
  if (done == 0 && ++runs_ > labelRuns_) stepLabel_ = "Items Loaded: ";
  if (done == 0) {
    // The flag, heading and captions of the category at work show at once.
    ShowCategory();
    SendMessageA(progress_, PBM_SETRANGE32, 0, total > 0 ? static_cast<LPARAM>(total - 1) : 0);
    lastPump_ = 0;
  }
  // A registry read takes microseconds, a repaint under a slow display
  // milliseconds: the progress, the label (at a multiple of the category's
  // step) and the window's messages are served at most every few
  // milliseconds, which keeps the window answering without making thousands
  // of lines wait for thousands of repaints.
  const ULONGLONG now = GetTickCount64();
  if (now - lastPump_ < kPumpInterval && !closing_) return true;
  lastPump_ = now;
  SendMessageA(progress_, PBM_SETPOS, static_cast<WPARAM>(done), 0);
  const size_t step = static_cast<size_t>(LabelStep(immunizer_.Selected()));
  SetWindowTextA(loadingLabel_, (stepLabel_ + std::to_string(done - done % step)).c_str());
  MSG msg;
  while (!closing_ && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Left for the message loop, which ends once the work has unwound.
      PostQuitMessage(static_cast<int>(msg.wParam));
      closing_ = true;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return !closing_;
}

void TImmunizerPage::Select(ImmunizerCategory category) {
  if (immunizer_.Busy()) return;
  if (!immunizer_.List(category).Lines.empty()) {
    immunizer_.SelectCategory(category);
    ShowCategory();
    return;
  }
  TWorking working(*this, "Items Loaded: ", 1);
  immunizer_.SelectCategory(category, [this](size_t done, size_t total) { return Step(done, total); });
}

void TImmunizerPage::Button15Click() {
  if (immunizer_.Busy()) return;
  immunizer_.SelectAll();
  ShowRows();
}

void TImmunizerPage::Button16Click() {
  if (immunizer_.Busy()) return;
  immunizer_.DeselectAll();
  ShowRows();
}

void TImmunizerPage::Button18Click() {
  if (immunizer_.Busy()) return;
  TWorking working(*this, "Items Applied: ", 2);
  immunizer_.ApplySettings([this](size_t done, size_t total) { return Step(done, total); });
}

void TImmunizerPage::Button14Click() {
  if (immunizer_.Busy()) return;
  TWorking working(*this, "Items Applied: ", 2);
  immunizer_.EnableAllProtection([this](size_t done, size_t total) { return Step(done, total); });
}

// Codes other than a click, and ids not named here such as the two captions, go to the base page.
void TImmunizerPage::Command(int id, int code, HWND control) {
  if (code != BN_CLICKED) return TListPage::Command(id, code, control);
  switch (id) {
    case IDC_Button14: return Button14Click();
    case IDC_Button15: return Button15Click();
    case IDC_Button16: return Button16Click();
    case IDC_Button18: return Button18Click();
    default: return TListPage::Command(id, code, control);
  }
}

}  // namespace tw
