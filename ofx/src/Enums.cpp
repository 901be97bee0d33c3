/*
 * Translates between the support library's enums and the strings of the OFX API. Each enum has one
 * constant table of pairs, and the map functions at the end search it in one or both directions
 * through two shared templates. A value without a row becomes the text of the table's first row,
 * while a text without a row becomes a fallback chosen by the calling function. The first row
 * therefore has a meaning of its own, and the order of the others does not matter.
 */
#include "lumidrex/ofx/support/Enums.h"

#include <utility>

#include "lumidrex/ofx/api/Api.h"

namespace OFX {
namespace {

// The row count N is written by hand at each table and must match its rows. Too many rows do not
// compile; too few leave rows with a null text, which from_text must not compare.
template <class E, std::size_t N>
using Table = std::pair<E, const char*>[N];

// Searches from the top and never returns null as long as the rows have texts. A value with no row
// gets the first text: eBitDepthCustom gives kOfxBitDepthNone.
template <class E, std::size_t N>
const char* to_text(const Table<E, N>& table, E value) {
  for (const auto& [e, text] : table)
    if (e == value) return text;
  return table[0].second;
}

// Compares contents, not pointers, and the match must be exact, including case.
template <class E, std::size_t N>
E from_text(const Table<E, N>& table, const std::string& text, E fallback) {
  for (const auto& [e, t] : table)
    if (text == t) return e;
  return fallback;
}

// The first row doubles as the answer for a context that is not listed.
const Table<ContextEnum, 7> kContexts = {
    {eContextNone, ""},
    {eContextGenerator, kOfxImageEffectContextGenerator},
    {eContextFilter, kOfxImageEffectContextFilter},
    {eContextTransition, kOfxImageEffectContextTransition},
    {eContextPaint, kOfxImageEffectContextPaint},
    {eContextGeneral, kOfxImageEffectContextGeneral},
    {eContextRetimer, kOfxImageEffectContextRetimer},
};

// eBitDepthCustom has no row because it stands for any text not listed here, so it cannot be
// turned back into the host's original string.
const Table<BitDepthEnum, 5> kDepths = {
    {eBitDepthNone, kOfxBitDepthNone},   {eBitDepthUByte, kOfxBitDepthByte},   {eBitDepthUShort, kOfxBitDepthShort},
    {eBitDepthHalf, kOfxBitDepthHalf},   {eBitDepthFloat, kOfxBitDepthFloat},
};

const Table<PixelComponentEnum, 4> kComponents = {
    {ePixelComponentNone, kOfxImageComponentNone},
    {ePixelComponentRGBA, kOfxImageComponentRGBA},
    {ePixelComponentRGB, kOfxImageComponentRGB},
    {ePixelComponentAlpha, kOfxImageComponentAlpha},
};

// Searched by text only, with an explicit fallback, so the row order has no effect here.
const Table<PreMultiplicationEnum, 3> kPremultiplications = {
    {eImageOpaque, kOfxImageOpaque},
    {eImagePreMultiplied, kOfxImagePreMultiplied},
    {eImageUnPreMultiplied, kOfxImageUnPreMultiplied},
};

const Table<FieldEnum, 6> kFields = {
    {eFieldNone, kOfxImageFieldNone},   {eFieldBoth, kOfxImageFieldBoth},     {eFieldLower, kOfxImageFieldLower},
    {eFieldUpper, kOfxImageFieldUpper}, {eFieldSingle, kOfxImageFieldSingle}, {eFieldDoubled, kOfxImageFieldDoubled},
};

// Keep eRenderUnsafe first: a value without a row is then declared with the most restrictive
// threading promise.
const Table<RenderSafetyEnum, 3> kSafeties = {
    {eRenderUnsafe, kOfxImageEffectRenderUnsafe},
    {eRenderInstanceSafe, kOfxImageEffectRenderInstanceSafe},
    {eRenderFullySafe, kOfxImageEffectRenderFullySafe},
};

// With eMessageFatal first, a message type added to the enum without a row here would be sent as
// fatal.
const Table<MessageTypeEnum, 6> kMessageTypes = {
    {eMessageFatal, kOfxMessageFatal},     {eMessageError, kOfxMessageError}, {eMessageWarning, kOfxMessageWarning},
    {eMessageMessage, kOfxMessageMessage}, {eMessageLog, kOfxMessageLog},     {eMessageQuestion, kOfxMessageQuestion},
};

const Table<InstanceChangeReason, 3> kReasons = {
    {eChangeUserEdit, kOfxChangeUserEdited},
    {eChangePluginEdit, kOfxChangePluginEdited},
    {eChangeTime, kOfxChangeTime},
};

// Only the parameter types listed here are recognised; another OFX type, such as kOfxParamTypeRGB,
// reads as eDummyParam.
const Table<ParamTypeEnum, 11> kParamTypes = {
    {eDummyParam, ""},
    {eStringParam, kOfxParamTypeString},
    {eIntParam, kOfxParamTypeInteger},
    {eDoubleParam, kOfxParamTypeDouble},
    {eDouble2DParam, kOfxParamTypeDouble2D},
    {eBooleanParam, kOfxParamTypeBoolean},
    {eChoiceParam, kOfxParamTypeChoice},
    {eStrChoiceParam, kOfxParamTypeStrChoice},
    {eGroupParam, kOfxParamTypeGroup},
    {ePageParam, kOfxParamTypePage},
    {ePushButtonParam, kOfxParamTypePushButton},
};

// The plain type comes first, so a value without a row is shown as an ordinary number.
const Table<DoubleTypeEnum, 11> kDoubleTypes = {
    {eDoubleTypePlain, kOfxParamDoubleTypePlain},
    {eDoubleTypeAngle, kOfxParamDoubleTypeAngle},
    {eDoubleTypeScale, kOfxParamDoubleTypeScale},
    {eDoubleTypeTime, kOfxParamDoubleTypeTime},
    {eDoubleTypeAbsoluteTime, kOfxParamDoubleTypeAbsoluteTime},
    {eDoubleTypeX, kOfxParamDoubleTypeX},
    {eDoubleTypeXAbsolute, kOfxParamDoubleTypeXAbsolute},
    {eDoubleTypeY, kOfxParamDoubleTypeY},
    {eDoubleTypeYAbsolute, kOfxParamDoubleTypeYAbsolute},
    {eDoubleTypeXY, kOfxParamDoubleTypeXY},
    {eDoubleTypeXYAbsolute, kOfxParamDoubleTypeXYAbsolute},
};

// Single line is the fallback for a string type without a row.
const Table<StringTypeEnum, 6> kStringTypes = {
    {eStringTypeSingleLine, kOfxParamStringIsSingleLine},
    {eStringTypeMultiLine, kOfxParamStringIsMultiLine},
    {eStringTypeFilePath, kOfxParamStringIsFilePath},
    {eStringTypeDirectoryPath, kOfxParamStringIsDirectoryPath},
    {eStringTypeLabel, kOfxParamStringIsLabel},
    {eStringTypeRichTextFormat, kOfxParamStringIsRichTextFormat},
};

}  // namespace

const char* mapContextEnumToString(ContextEnum context) { return to_text(kContexts, context); }
ContextEnum mapContextStringToEnum(const std::string& text) { return from_text(kContexts, text, eContextNone); }
const char* mapBitDepthEnumToString(BitDepthEnum depth) { return to_text(kDepths, depth); }
BitDepthEnum mapBitDepthStringToEnum(const std::string& text) {
  // Keeps two cases apart: an empty text means that no depth is given, while a text that matches
  // no row means a depth this library does not know.
  return from_text(kDepths, text, text.empty() ? eBitDepthNone : eBitDepthCustom);
}
const char* mapPixelComponentEnumToString(PixelComponentEnum components) { return to_text(kComponents, components); }
PixelComponentEnum mapPixelComponentStringToEnum(const std::string& text) {
  // Same split as for bit depths: empty gives none, unknown gives custom.
  return from_text(kComponents, text, text.empty() ? ePixelComponentNone : ePixelComponentCustom);
}
PreMultiplicationEnum mapPreMultiplicationStringToEnum(const std::string& text) {
  // Missing or unknown text reads as opaque, so callers cannot tell it from a host that really
  // reports opaque.
  return from_text(kPremultiplications, text, eImageOpaque);
}
const char* mapFieldEnumToString(FieldEnum field) { return to_text(kFields, field); }
FieldEnum mapFieldStringToEnum(const std::string& text) { return from_text(kFields, text, eFieldNone); }
const char* mapRenderSafetyEnumToString(RenderSafetyEnum safety) { return to_text(kSafeties, safety); }
const char* mapMessageTypeEnumToString(MessageTypeEnum type) { return to_text(kMessageTypes, type); }
InstanceChangeReason mapInstanceChangeReasonStringToEnum(const std::string& text) {
  // An unknown reason counts as a user edit, so code that ignores plug-in edits or time changes
  // will still react to it.
  return from_text(kReasons, text, eChangeUserEdit);
}
const char* mapParamTypeEnumToString(ParamTypeEnum type) { return to_text(kParamTypes, type); }
ParamTypeEnum mapParamTypeStringToEnum(const std::string& text) { return from_text(kParamTypes, text, eDummyParam); }
const char* mapDoubleTypeEnumToString(DoubleTypeEnum type) { return to_text(kDoubleTypes, type); }
const char* mapStringTypeEnumToString(StringTypeEnum type) { return to_text(kStringTypes, type); }

}  // namespace OFX
