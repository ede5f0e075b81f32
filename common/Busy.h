#pragma once
// A flag that marks work in progress for as long as a TBusy lives, cleared
// however the work ends (a return or an exception).

namespace tw {

class TBusy {
 public:
  explicit TBusy(bool& flag) : flag_(flag) { flag_ = true; }
  ~TBusy() { flag_ = false; }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

 private:
  bool& flag_;
};

}  // namespace tw
