// Keeps the support library non-empty while it has no fakes of its own.
namespace talliros::testing_support {
void anchor() {}
}  // namespace talliros::testing_support
