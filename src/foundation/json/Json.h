#pragma once
// The JSON layer: token tree (JToken and its kinds), reader and writer.
//
//   JObjectPtr msg = JObject::Parse(text);            // empty handle unless the text is an object
//   int coin = msg["P"]["coin"]->AsInt();              // strict: throws JInvalidTypeException if missing
//   int bet = (*msg)["bet"]->OptInt(100);              // lenient: a missing key gives a JNone -> 100
//   std::optional<std::string> name = msg->Get("P.name")->GetString();  // no value on a wrong kind
//
//   JObjectPtr req = JObject::New();
//   req->Add("A", "Desk.Join");                        // Create() turns plain values into tokens
//   req->Set("ID", 7);
//   JArrayPtr seats = JArray::New({0, 1});
//   req->Add("seats", seats);
//   std::string compact = req->ToString();             // {"A":"Desk.Join","ID":7,"seats":[0,1]}
//   std::string pretty = req->ToFormatString();        // TAB-indented
//
// Handles (JTokenPtr, JObjectPtr, ...) share tokens; == compares by token equality (scalars by
// class and value, JNone/JNull by kind, objects and arrays by identity).
#include "foundation/json/JToken.h"
#include "foundation/json/JType.h"
#include "foundation/json/JsonException.h"
#include "foundation/json/JsonReader.h"
#include "foundation/json/JsonToken.h"
#include "foundation/json/JsonWriter.h"
