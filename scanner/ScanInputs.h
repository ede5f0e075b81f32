#pragma once
// The scan's and the results list's inputs, taken from the shared context in
// one place for the scan pages and the console program. The caller brings
// what the context does not hold: the window the scan shows itself in, the
// frame around it and the hand-over the file worker's batches come through.
#include "common/HandOver.h"
#include "pagekit/AppContext.h"
#include "scanner/ScanDriver.h"
#include "scanner/ScanResults.h"

namespace tw {

ScanContext ScanContextOf(TAppContext& context, ScanView& view, ScanFrame& frame, THandOver& handOver);
// `now` stamps the report header.
TScanResultsContext ScanResultsContextOf(TAppContext& context, DateTimeSource now);

}  // namespace tw
