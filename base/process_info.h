#pragma once
// The small base records that processes, conditions, source terms, outputs
// and components share:
//   ProcessInfo       the process type, primary variable and owner process of
//                     an object;
//   DistributionInfo  how a condition's value is spread over its geometry.
// GeoInfo, the geometric object of a condition or output, is in
// geo/geo_info.h. Each record has one virtual operation, its destructor, so
// a derived object may be deleted through any of its bases; none owns
// anything. The owner process is held as an opaque pointer; the one member
// that reads it, getOwnerComponentIndex, is defined with the process record
// (process/process.cpp).

#include "base/keyword_vocabularies.h"

class CQVProcess;

class ProcessInfo
{
public:
    ProcessInfo() = default;
    virtual ~ProcessInfo() = default;

    ProcessType getType() const { return process_type_; }
    void setType(ProcessType type) { process_type_ = type; }
    PrimaryVariable getVariable() const { return primary_variable_; }
    void setVariable(PrimaryVariable variable) { primary_variable_ = variable; }
    CQVProcess* getOwnerProcess() const { return owner_process_; }
    // Keeps the pointer; the process stays process_registry's.
    void setOwnerProcess(CQVProcess* process) { owner_process_ = process; }
    // The component number the owner process keeps for its MASS_TRANSPORT
    // component; the owner must be set.
    int getOwnerComponentIndex() const;

protected:
    ProcessType process_type_ = ProcessType::INVALID_PROCESS;
    PrimaryVariable primary_variable_ = PrimaryVariable::INVALID_PRIMARY_VARIABLE;
    CQVProcess* owner_process_ = nullptr;
};

class DistributionInfo
{
public:
    explicit DistributionInfo(DistributionType type) : dis_type_(type) {}
    virtual ~DistributionInfo() = default;

    DistributionType getDisType() const { return dis_type_; }
    void setDisType(DistributionType type) { dis_type_ = type; }

protected:
    DistributionType dis_type_;
};
