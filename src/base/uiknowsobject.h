#pragma once
// The base of objects that implement interfaces without reference counting: their owner frees them,
// and interface pointers to them only borrow.

class TIKnowsObject
{
public:
    TIKnowsObject() = default;
    virtual ~TIKnowsObject() = default;
    TIKnowsObject(const TIKnowsObject&) = delete;
    TIKnowsObject& operator=(const TIKnowsObject&) = delete;
};
