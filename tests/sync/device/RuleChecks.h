#pragma once

namespace tarnwick::syncharness {

// The harness's check of its own rules (UploadedFields.h): fixed stories of what a device did and
// what the server holds, each judged by the rules as a seed's final check judges it. Some end
// rightly and must pass (a rule that calls a right ending a loss fails landings and hides the real
// losses among its false ones); some lose an edit and must be reported. Prints each story judged
// wrongly; 0 when all are judged rightly, 1 otherwise.
int checkRules();

} // namespace tarnwick::syncharness
