/*
 * Gives C++ code enumerations in place of the strings that OpenFX passes through properties and
 * suite calls. The map functions translate at that border, some in both directions and others only
 * in the one declared.
 */
#pragma once
// Enumerations of the support layer and their OpenFX strings.

#include <string>

namespace OFX {

enum ContextEnum {
  eContextNone,
  eContextGenerator,
  eContextFilter,
  eContextTransition,
  eContextPaint,
  eContextGeneral,
  eContextRetimer,
};

// The numbers are not byte sizes: eBitDepthHalf is 3, yet a half takes 2 bytes.
enum BitDepthEnum { eBitDepthNone = 0, eBitDepthUByte, eBitDepthUShort, eBitDepthHalf, eBitDepthFloat, eBitDepthCustom };

// Nor are these component counts: ePixelComponentRGBA is 1 but has four components.
enum PixelComponentEnum {
  ePixelComponentNone = 0,
  ePixelComponentRGBA,
  ePixelComponentRGB,
  ePixelComponentAlpha,
  ePixelComponentCustom,
};

// White at half coverage is (0.5, 0.5, 0.5, 0.5) premultiplied and (1, 1, 1, 0.5) unpremultiplied.
enum PreMultiplicationEnum { eImageOpaque, eImagePreMultiplied, eImageUnPreMultiplied };

enum FieldEnum { eFieldNone, eFieldBoth, eFieldLower, eFieldUpper, eFieldSingle, eFieldDoubled };

// Runs from strictest to loosest: one render at a time over all instances, one per instance, or no
// limit on simultaneous renders.
enum RenderSafetyEnum { eRenderUnsafe, eRenderInstanceSafe, eRenderFullySafe };

// Reasons of an instance change: 0 user edit, 1 plug-in edit, 2 time change.
enum InstanceChangeReason { eChangeUserEdit = 0, eChangePluginEdit = 1, eChangeTime = 2 };

enum MessageTypeEnum { eMessageFatal, eMessageError, eMessageWarning, eMessageMessage, eMessageLog, eMessageQuestion };

// Has no string mapping, because the message suite answers with status codes such as
// kOfxStatReplyYes.
enum MessageReplyEnum { eMessageReplyOK, eMessageReplyYes, eMessageReplyNo, eMessageReplyFailed };

// Covers only part of the kOfxParamType strings; the RGB, RGBA, Integer2D and 3D types, for
// example, have no member.
enum ParamTypeEnum {
  eDummyParam,
  eStringParam,
  eIntParam,
  eDoubleParam,
  eDouble2DParam,
  eBooleanParam,
  eChoiceParam,
  eStrChoiceParam,
  eGroupParam,
  ePageParam,
  ePushButtonParam,
};

enum DoubleTypeEnum {
  eDoubleTypePlain,
  eDoubleTypeAngle,
  eDoubleTypeScale,
  eDoubleTypeTime,
  eDoubleTypeAbsoluteTime,
  eDoubleTypeX,
  eDoubleTypeXAbsolute,
  eDoubleTypeY,
  eDoubleTypeYAbsolute,
  eDoubleTypeXY,
  eDoubleTypeXYAbsolute,
};

enum StringTypeEnum {
  eStringTypeSingleLine,
  eStringTypeMultiLine,
  eStringTypeFilePath,
  eStringTypeDirectoryPath,
  eStringTypeLabel,
  eStringTypeRichTextFormat,
};

// Direction of a key search: previous key, key at the time, next key.
enum KeySearchEnum { eKeySearchBackwards = -1, eKeySearchNear = 0, eKeySearchForward = 1 };

// OpenFX strings of the enumerations; the parsers return the None value for an unknown string.
const char* mapContextEnumToString(ContextEnum context);
ContextEnum mapContextStringToEnum(const std::string& text);
const char* mapBitDepthEnumToString(BitDepthEnum depth);
BitDepthEnum mapBitDepthStringToEnum(const std::string& text);
const char* mapPixelComponentEnumToString(PixelComponentEnum components);
PixelComponentEnum mapPixelComponentStringToEnum(const std::string& text);
PreMultiplicationEnum mapPreMultiplicationStringToEnum(const std::string& text);
const char* mapFieldEnumToString(FieldEnum field);
FieldEnum mapFieldStringToEnum(const std::string& text);
const char* mapRenderSafetyEnumToString(RenderSafetyEnum safety);
const char* mapMessageTypeEnumToString(MessageTypeEnum type);
InstanceChangeReason mapInstanceChangeReasonStringToEnum(const std::string& text);
const char* mapParamTypeEnumToString(ParamTypeEnum type);
ParamTypeEnum mapParamTypeStringToEnum(const std::string& text);
const char* mapDoubleTypeEnumToString(DoubleTypeEnum type);
const char* mapStringTypeEnumToString(StringTypeEnum type);

}  // namespace OFX
