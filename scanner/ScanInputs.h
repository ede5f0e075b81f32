#pragma once
// The scan's and the results list's inputs, taken from the shared context in
// one place for the scan pages and the console program. The caller brings
// what the context does not hold: the window the scan shows itself in, the
// frame around it and the hand-over the file worker's batches come through.
#include "common/HandOver.h"
#include "pagekit/AppContext.h"
#include "pagekit/EventEntries.h"
#include "scanner/ScanDriver.h"
#include "scanner/ScanResults.h"

namespace tw {

ScanContext ScanContextOf(TAppContext& context, ScanView& view, ScanFrame& frame, THandOver& handOver);
// `now` stamps the report header.
TScanResultsContext ScanResultsContextOf(TAppContext& context, DateTimeSource now);
// A scan the scan page ran, as its event log entry tells it: the window
// program's, with the page's type and the folder its file scanner walked.
TScanFacts WindowScanFacts(const TScanPageModel& page, const TScanList& list);

}  // namespace tw
