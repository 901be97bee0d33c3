/*
 * Reads and writes host properties through the property suite, with check turning a failed status
 * into an exception or, if throwOnFailure is false, into a neutral result. Such a quiet failure
 * gives null, zero or an empty value, which a caller cannot tell from a real value of that kind.
 * List getters ask for the dimension first and then fetch that many elements. Values are not
 * cached, so later changes made by the host are seen.
 */
#include "lumidrex/ofx/support/PropertySet.h"

#include "lumidrex/ofx/support/Exceptions.h"
#include "lumidrex/ofx/support/Host.h"

namespace OFX {
namespace {

// True on success; raises (or returns false when not throwing) on failure.
bool check(OfxStatus status, const char* property, bool throwOnFailure) {
  if (status == kOfxStatOK) return true;
  // This test comes before both throws, so a caller that opted out gets false even for a property
  // the host does not know.
  if (!throwOnFailure) return false;
  // An unknown property has its own exception type, so mainEntry can log that the host does not
  // know it. Other failures, memory included, keep their status in Exception::Suite.
  if (status == kOfxStatErrUnknown) throw Exception::PropertyUnknownToHost(property);
  throw Exception::Suite(status, property);
}

}  // namespace

// The suite takes the index before the value, the reverse of this signature. The index selects one
// dimension of the property and leaves the others alone.
void PropertySet::propSetPointer(const char* property, void* value, int index, bool throwOnFailure) {
  check(Private::propertySuite().propSetPointer(handle_, property, index, value), property, throwOnFailure);
}

void PropertySet::propSetString(const char* property, const std::string& value, int index, bool throwOnFailure) {
  check(Private::propertySuite().propSetString(handle_, property, index, value.c_str()), property, throwOnFailure);
}

void PropertySet::propSetDouble(const char* property, double value, int index, bool throwOnFailure) {
  check(Private::propertySuite().propSetDouble(handle_, property, index, value), property, throwOnFailure);
}

void PropertySet::propSetInt(const char* property, int value, int index, bool throwOnFailure) {
  check(Private::propertySuite().propSetInt(handle_, property, index, value), property, throwOnFailure);
}

void PropertySet::propSetStringN(const char* property, const std::vector<std::string>& values, bool throwOnFailure) {
  // The suite wants an array of C strings. This one holds pointers into values without copying the
  // text, which works because values outlives the call.
  std::vector<const char*> texts;
  for (const auto& v : values) texts.push_back(v.c_str());
  check(Private::propertySuite().propSetStringN(handle_, property, static_cast<int>(texts.size()), texts.data()), property,
        throwOnFailure);
}

// The suite counts in int, hence the cast. The list length is the number of dimensions written, so
// {x, y} from a 2D default writes two.
void PropertySet::propSetDoubleN(const char* property, const std::vector<double>& values, bool throwOnFailure) {
  check(Private::propertySuite().propSetDoubleN(handle_, property, static_cast<int>(values.size()), values.data()), property,
        throwOnFailure);
}

void PropertySet::propSetIntN(const char* property, const std::vector<int>& values, bool throwOnFailure) {
  check(Private::propertySuite().propSetIntN(handle_, property, static_cast<int>(values.size()), values.data()), property,
        throwOnFailure);
}

void PropertySet::propAppendString(const char* property, const std::string& value, bool throwOnFailure) {
  int count = 0;
  // If the dimension cannot be read, nothing is written. Carrying on with count still at 0 would
  // overwrite the first entry. When it succeeds, a property with three entries has them at 0 to 2
  // and the new one goes to index 3.
  if (!check(Private::propertySuite().propGetDimension(handle_, property, &count), property, throwOnFailure)) return;
  propSetString(property, value, count, throwOnFailure);
}

void* PropertySet::propGetPointer(const char* property, int index, bool throwOnFailure) const {
  void* value = nullptr;
  // Null means either that the read failed quietly or that the host holds a null pointer;
  // instance_of treats both as no instance.
  if (!check(Private::propertySuite().propGetPointer(handle_, property, index, &value), property, throwOnFailure)) return nullptr;
  return value;
}

std::string PropertySet::propGetString(const char* property, int index, bool throwOnFailure) const {
  char* value = nullptr;
  if (!check(Private::propertySuite().propGetString(handle_, property, index, &value), property, throwOnFailure)) return {};
  // A host may report success and still give a null pointer, which becomes an empty string.
  // Otherwise the text is copied, so the result does not depend on the host's buffer.
  return value ? std::string(value) : std::string();
}

double PropertySet::propGetDouble(const char* property, int index, bool throwOnFailure) const {
  double value = 0;
  // Returns a fixed 0 rather than value, so that a partial write by a failing host call cannot
  // leak out.
  if (!check(Private::propertySuite().propGetDouble(handle_, property, index, &value), property, throwOnFailure)) return 0;
  return value;
}

int PropertySet::propGetInt(const char* property, int index, bool throwOnFailure) const {
  int value = 0;
  if (!check(Private::propertySuite().propGetInt(handle_, property, index, &value), property, throwOnFailure)) return 0;
  return value;
}

std::vector<std::string> PropertySet::propGetStringN(const char* property, bool throwOnFailure) const {
  std::vector<std::string> values;
  const int count = propGetDimension(property, throwOnFailure);
  // Strings are fetched one at a time. When not throwing, an element that fails becomes an empty
  // string and keeps its place, so later elements do not shift.
  for (int i = 0; i < count; ++i) values.push_back(propGetString(property, i, throwOnFailure));
  return values;
}

std::vector<double> PropertySet::propGetDoubleN(const char* property, bool throwOnFailure) const {
  // The buffer is sized from the dimension. A dimension read that fails quietly gives 0 and
  // therefore an empty list.
  std::vector<double> values(static_cast<std::size_t>(propGetDimension(property, throwOnFailure)));
  // Returning here avoids asking the host to fill a buffer of length zero, whose data pointer may
  // be null.
  if (values.empty()) return values;
  if (!check(Private::propertySuite().propGetDoubleN(handle_, property, static_cast<int>(values.size()), values.data()), property,
             throwOnFailure))
    return {};
  return values;
}

// Unlike the string version, a quiet failure drops the whole list instead of returning zeros.
// render_arguments relies on the size: a window counts only if four integers come back.
std::vector<int> PropertySet::propGetIntN(const char* property, bool throwOnFailure) const {
  std::vector<int> values(static_cast<std::size_t>(propGetDimension(property, throwOnFailure)));
  if (values.empty()) return values;
  if (!check(Private::propertySuite().propGetIntN(handle_, property, static_cast<int>(values.size()), values.data()), property,
             throwOnFailure))
    return {};
  return values;
}

// When not throwing, 0 stands both for a property without values and for one that could not be
// read.
int PropertySet::propGetDimension(const char* property, bool throwOnFailure) const {
  int count = 0;
  if (!check(Private::propertySuite().propGetDimension(handle_, property, &count), property, throwOnFailure)) return 0;
  return count;
}

void PropertySet::propReset(const char* property, bool throwOnFailure) {
  check(Private::propertySuite().propReset(handle_, property), property, throwOnFailure);
}

}  // namespace OFX
