// Anchor of the numbers library; the formatting and parsing units are added beside it.
namespace vantrel {}
