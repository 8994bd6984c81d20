#pragma once
// One variable of the regulator: a named, typed, scaled window onto device memory. It holds
// the variable's bytes (one or more samples), reports every change through OnUpdate and
// converts values to and from text. Items live on the user-interface thread; the
// communication thread never touches them: received blocks reach an item as copies through
// Distribute, and WriteValue only queues a command.

#include <cstdint>
#include <functional>
#include <string>

#include "Base.h"
#include "ComTypes.h"
#include "Types.h"

class TDataItem;
class TComThread;
class TDataItemList;
class TProject;

// AttribChanged: layout, format, limits, names or colour changed. ValueUpdated: the value was
// delivered or corrected by the item, so a view must show it anew. MinMaxUpdated: a limit moved.
using TDataItemUpdateEvent =
    std::function<void(TDataItem* Sender, bool AttribChanged, bool ValueUpdated, bool MinMaxUpdated)>;

constexpr int MaxItemCount = 1024;

class TDataItem {
public:
    // Remembers the owning list (it does not add itself) and holds one zero sample.
    explicit TDataItem(TDataItemList* AList);
    virtual ~TDataItem() = default;
    TDataItem(const TDataItem&) = delete;
    TDataItem& operator=(const TDataItem&) = delete;

    // --- layout and attributes; setters do nothing for an unchanged value ---
    const TAddress& Address() const { return FAddress; }
    void SetAddress(const TAddress& AValue);
    std::string AddressAsText() const;
    void SetAddressAsText(const std::string& AText);
    int32_t AddrOffset() const { return FAddrOffset; }
    void SetAddrOffset(int32_t AValue);
    std::string AddrOffsetAsText() const;
    void SetAddrOffsetAsText(const std::string& AText);
    // The item's effective start address: Address().Value + AddrOffset().
    uint32_t EffectiveAddress() const;

    uint32_t Color() const { return FColor; }
    void SetColor(uint32_t AValue);
    int32_t Count() const { return FCount; }
    void SetCount(int32_t AValue); // limited to 0..MaxItemCount
    std::string CountAsText() const;
    void SetCountAsText(const std::string& AText);
    int32_t Digits() const { return FDigits; }
    void SetDigits(int32_t AValue);
    std::string DigitsAsText() const;
    void SetDigitsAsText(const std::string& AText);

    TItemDataType DataType() const { return FDataType; }
    void SetDataType(TItemDataType AValue);
    std::string DataTypeAsText() const;
    std::string DataTypeAsTextNL() const;
    void SetDataTypeAsTextNL(const std::string& AText);
    int DataTypeCount() const;
    int DataTypeIndex() const;
    void SetDataTypeIndex(int AIndex);
    std::string GetDataTypeName(int AIndex) const;

    TItemFormat Format() const { return FFormat; }
    void SetFormat(TItemFormat AValue);
    std::string FormatAsText() const;
    std::string FormatAsTextNL() const;
    void SetFormatAsTextNL(const std::string& AText);
    int FormatCount() const;
    int FormatIndex() const;
    void SetFormatIndex(int AIndex);
    std::string GetFormatName(int AIndex) const;

    TItemUsage Usage() const { return FUsage; }
    void SetUsage(TItemUsage AValue);
    std::string UsageAsText() const;
    std::string UsageAsTextNL() const;
    void SetUsageAsTextNL(const std::string& AText);
    int UsageCount() const;
    int UsageIndex() const;
    void SetUsageIndex(int AIndex);
    std::string GetUsageName(int AIndex) const;

    bool ForceUpdate() const { return FForceUpdate; }
    void SetForceUpdate(bool AValue) { FForceUpdate = AValue; }
    bool TriggerUpdate() const { return FTriggerUpdate; }
    void SetTriggerUpdate(bool AValue) { FTriggerUpdate = AValue; }
    bool MinMaxCheck() const { return FMinMaxCheck; }
    void SetMinMaxCheck(bool AValue) { FMinMaxCheck = AValue; }
    double RescaleRatio() const { return FRescaleRatio; }
    void SetRescaleRatio(double AValue) { FRescaleRatio = AValue; }

    // Raw limits: the allowed range of a parameter, the observed range of a value.
    double Maximum() const { return FMaximum; }
    void SetMaximum(double AValue);
    double Minimum() const { return FMinimum; }
    void SetMinimum(double AValue);
    std::string MaximumAsText() const;
    void SetMaximumAsText(const std::string& AText);
    std::string MinimumAsText() const;
    void SetMinimumAsText(const std::string& AText);
    // Shown number = raw * MulDiv + Offset. Non-finite numbers are refused (kept as before).
    double MulDiv() const { return FMulDiv; }
    void SetMulDiv(double AValue);
    double Offset() const { return FOffset; }
    void SetOffset(double AValue);
    std::string MulDivAsText() const;
    void SetMulDivAsText(const std::string& AText);
    std::string OffsetAsText() const;
    void SetOffsetAsText(const std::string& AText);
    // True unless MulDiv is 1 and Offset 0 within 0.00005.
    bool ReCalc() const;

    // Display scale for views; only a non-zero change is taken, remembering the ratio.
    double Scale() const { return FScale; }
    void SetScale(double AValue);
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& AValue);
    const std::string& Units() const { return FUnits; }
    void SetUnits(const std::string& AValue);
    bool Retyped() const { return FRetyped; }
    void SetRetyped(bool AValue);
    const std::string& VarName() const { return FVarName; }
    void SetVarName(const std::string& AValue);
    bool VarExists() const { return FVarExists; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);

    TDataItemList* List() const { return FList; }
    // The owning list's project; none without a list.
    TProject* Project() const;
    // The project's communication thread; none without a list, project or thread.
    TComThread* ComThread() const;

    // --- binding to the communication thread (DataItemBinding.cpp) ---
    // Registers the item's block in the list's read collection, so that the thread polls it.
    // Nothing for a caption, a loading item, or without list, project or thread.
    virtual void UpdateCollection();
    // Takes the item's part of a delivered block when the block covers the item completely:
    // the block's samples in reverse order (its last sample becomes sample 0) with their time
    // stamps. A parameter takes a block only after a read request (TriggerUpdate). Raises a
    // value update when a sample changed or ForceUpdate was set; true when the block was taken.
    virtual bool Distribute(const TComCollectionItem& AItem);

    // --- values ---
    // Bytes of one sample (all elements). A Count of 0 gives 0: such an item holds no sample,
    // ValueArrayCount is 0 and GetValueData gives empty bytes.
    int ValueSize() const;
    int ValueArrayCount() const;
    int ElementSize() const { return DataTypeSize(FDataType, FAddress.Offset); }
    const TDynBytes& Values() const { return FValues; }
    const TDynDoubles& TimeStamps() const { return FTimeStamps; }

    double GetValue(int AIndex) const;
    void SetValue(int AIndex, double AValue);
    std::string GetValueAsText(int AIndex) const;
    virtual void SetValueAsText(int AIndex, const std::string& AText);
    // A parameter stores the value like SetValue; any other item sends it to the device
    // through the communication thread of its list's project and keeps its bytes.
    virtual void WriteValue(int AIndex, double AValue);
    virtual void WriteValueAsText(int AIndex, const std::string& AText);
    // The ValueSize bytes of sample AIndex; empty for a sample that is not held.
    TDynBytes GetValueData(int AIndex) const;

    // Element AIndex of the first sample in AData; 0 for an index outside the elements or
    // bytes AData does not hold.
    virtual double DataToValue(const TDynBytes& AData, int AIndex) const;
    // Encodes into element AIndex after resizing AData to one sample; false (AData untouched)
    // for an index outside the elements. Integers are rounded half to even and truncated to
    // their low bytes; NaN stores 0.
    virtual bool ValueToData(TDynBytes& AData, int AIndex, double AValue) const;

    // Widens Minimum/Maximum to the elements of sample 0; true when a limit moved.
    virtual bool UpdateMinMax();
    // Clamps element AIndex (every element for an index outside them) into the limits when
    // MinMaxCheck is on and the format is not ifAscii; true when something changed.
    virtual bool CheckMinMax(TDynBytes& AData, int AIndex) const;
    // Restores consistency after a layout or limit change (size, format, bit, limits).
    virtual void Validate(bool ANotify);

    // --- text forms (raw value <-> text), see DataItemText.cpp ---
    virtual std::string ValueToText(double AValue) const;
    virtual double TextToValue(const std::string& AText) const;
    virtual std::string FloatValueToText(int APrecision, double ARaw) const;
    virtual std::string IntValueToText(int64_t ARaw) const;
    virtual double TextToFloatValue(const std::string& AText) const;
    virtual int64_t TextToIntValue(const std::string& AText) const;
    // Every "." and "," becomes the user's decimal separator, so both read in any locale.
    std::string NormalizeDecimal(const std::string& AText) const;

    TDataItemUpdateEvent OnUpdate;

protected:
    virtual void DoAttribChanged();
    virtual void DoValueUpdate(bool AValueUpdated, bool AMinMaxUpdated);
    virtual void ValidateVarName(bool ANotify);
    // Queues a write of element AIndex = AValue to the device; the item's bytes stay as they
    // are until the value comes back with a delivery.
    void SendValue(int AIndex, double AValue);

    TAddress FAddress;
    int32_t FAddrOffset = 0;
    uint32_t FColor = 0;
    int32_t FCount = 1;
    TItemDataType FDataType = idtI16;
    int32_t FDigits = -1;
    bool FForceUpdate = false;
    TItemFormat FFormat = ifDec;
    TDataItemList* FList = nullptr;
    double FMaximum = 0.0;
    double FMinimum = 0.0;
    bool FMinMaxCheck = true;
    double FMulDiv = 1.0;
    double FOffset = 0.0;
    double FRescaleRatio = 1.0;
    double FScale = 1.0;
    std::string FTitle;
    bool FTriggerUpdate = false;
    TDynDoubles FTimeStamps;
    std::string FUnits;
    TItemUsage FUsage = iuValue;
    TDynBytes FValues;
    std::string FVarName;
    bool FVarExists = false;
    bool FRetyped = false;
    bool FVisible = true;
    bool FChangesDone = false;
    bool FLoading = false;
    bool FValidating = false;

private:
    // Sets AField to AValue and validates, unless unchanged.
    template <typename T> void SetAndValidate(T& AField, const T& AValue);
    template <typename T> void SetAndNotify(T& AField, const T& AValue);
    bool IsBitItem() const { return FDataType == idtBit; }
    // The AIndex-th format the data type allows, limited to them.
    int AllowedFormat(int AIndex) const;
};
